// The copy of a slot report for the log folder, with each run of CE/die result lines joined into
// one line; the blocks the settings force bad; and the reload of the MP image into program RAM
// for a drive found in its boot code.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/file_ops.h"

namespace {

// Lines longer than this are read in pieces of this length, each a line of its own.
constexpr size_t kLineLength = 255;
constexpr uint32_t kForceListLength = 260;
constexpr uint8_t kForceCes = 16;
constexpr uint8_t kCeNotFitted = 0x3F;  // '?' in the parameter record's CE locations

std::vector<std::string> ReadLines(std::FILE* file) {
  std::vector<std::string> lines;
  std::string line;
  int c;
  auto flush = [&]() {
    lines.push_back(line);
    line.clear();
  };
  bool pending = false;
  while ((c = std::fgetc(file)) != EOF) {
    pending = true;
    if (c == '\n') {
      flush();
      pending = false;
      continue;
    }
    line += static_cast<char>(c);
    if (line.size() == kLineLength) {
      flush();
      pending = false;
    }
  }
  if (pending) flush();
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimRight(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && IsBlank(s[end - 1])) --end;
  return s.substr(0, end);
}

std::string TrimLeft(const std::string& s) {
  size_t start = 0;
  while (start < s.size() && IsBlank(s[start])) ++start;
  return s.substr(start);
}

}  // namespace

void CSlotWorker::CopyReportJoinCEDie(const std::string& source, const std::string& destination) {
  std::FILE* file = platform::OpenFile(source, "rb");
  if (file == nullptr) return;
  std::vector<std::string> lines = ReadLines(file);
  std::fclose(file);

  std::string output;
  int run = 0;
  for (const std::string& raw : lines) {
    std::string line = TrimRight(raw);
    bool ceDie = line.find("CENo_") != std::string::npos && line.find("/Die_") != std::string::npos;
    run = ceDie ? run + 1 : 0;
    if (run >= 2) {
      output += " " + TrimLeft(line);
    } else if (output.empty()) {
      output = line;
    } else {
      output += "\r\n" + line;
    }
  }
  if (m_pFileUtil != nullptr) {
    m_pFileUtil->WriteTextToNewFile(destination, output);
  } else {
    CFileUtil util;
    util.WriteTextToNewFile(destination, output);
  }
}

bool CSlotWorker::CheckCodeAndIspToPram() {
  if (!CheckRunningCode(3, false, true, "")) return false;
  if (m_bBootCodeRunning && !IspToPram(false)) return false;
  return true;
}

bool CSlotWorker::ForceBadBlocks(uint8_t* rdtInfo, const uint8_t* param, uint8_t mark) {
  std::string text =
      driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", "MP_ForceBB", "", kForceListLength);
  std::vector<uint32_t> blocks;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(" ,", pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) {
      blocks.push_back(
          static_cast<uint32_t>(std::strtoul(text.substr(pos, end - pos).c_str(), nullptr, 16)));
    }
    pos = end + 1;
  }
  if (blocks.empty() || param == nullptr) return false;
  // The table written back is the map; it must hold the whole table the record describes.
  if (!m_pBlockStatusMap || m_nBlockStatusMapSize < GetBufferSize(param)) return false;

  uint32_t count = 0;
  for (uint32_t block : blocks) {
    for (uint8_t ce = 0; ce < kForceCes; ++ce) {
      if (param[4 + ce] == kCeNotFitted) continue;
      for (uint32_t p = 0; p < m_nPlaneCount; ++p) {
        uint32_t index = 0;
        if (!TransformPlaneCore(block, param, ce, static_cast<uint8_t>(p), 1, &index)) index = 0;
        if (index != 0) {
          m_pBlockStatusMap[index] = mark;
          ++count;
        } else if (m_nPlaneCount > 1) {
          return false;
        } else {
          break;
        }
      }
    }
  }
  if (count != blocks.size() * m_nCECount) return false;
  if (WriteBBT(m_pBlockStatusMap.get(), rdtInfo, param, nullptr, 0)) {
    m_strErrorMsg = "MP ForceBB!";
    WriteReport(m_strErrorMsg, true);
  }
  return true;
}
