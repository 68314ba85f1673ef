// The task threads of the bad-table page. Each builds a device object for the chosen port,
// brings the controller into its boot code with the firmware in program RAM, runs its own
// steps and ends in one status line; the first failing step ends the task.
//
// Table image (".dll" beside a list file, "BBT.dll" in the configuration folder), 0xFF where
// nothing is copied:
//   0    64   BBT parameter record
//   64   64   RDT information record
//   128  n    the table, the parameter record's sector count x 512 bytes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "ui/backend.h"
#include "viewers/bad_table_page.h"

namespace {

using platform::Format;

constexpr uint32_t kSector = 512;
constexpr uint32_t kRecord = 64;
constexpr uint32_t kCes = 16;
constexpr uint32_t kEntriesPerRecord = 500;
constexpr uint8_t kNoCe = 0x3F;
constexpr int kRunModeErase = 1;
constexpr int kRunModeTable = 4;
const char* const kPassReplug = "Pass, please re-plug in!!";

uint32_t U16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t TableSectors(const uint8_t* param) { return U16(param + 0x2E); }

std::string FailLine(const std::string& code, const std::string& message) {
  return Format("Fail, %s, %s", CSlotWorker::ErrorCodeToNumber(code).c_str(), message.c_str());
}

// The device object of one task, with the page's members and the end of the common frame.
class Task {
 public:
  Task(CPropertyPage_DBT* page, int runMode) : m_page(page) {
    MakeDirectoryPath((page->m_strRootFolder + "\\D_Reports\\").c_str());
    m_worker = std::make_unique<CSlotWorker>(page->m_nPort, runMode, page->m_nSlot,
                                             page->m_strRootFolder, page->m_pEdit, nullptr);
    page->m_pWorker = m_worker.get();
    m_worker->SetLogFileNames(0);
  }
  ~Task() {
    m_worker->FreeBlockStatusMap();
    m_worker->m_pRaw3rdBbt.reset();
    m_page->m_pWorker = nullptr;
    m_worker.reset();
    platform::Sleep(100);
    m_page->EnableControls(true);
    m_page->m_bTaskRunning = false;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  CSlotWorker& W() { return *m_worker; }
  CPropertyPage_DBT& Page() { return *m_page; }
  void Progress(int pos) { m_page->SetProgress(pos); }
  // The failure line of the object's own error.
  bool Failed() {
    m_page->SetStatus(FailLine(m_worker->m_strErrorCode, m_worker->m_strErrorMsg));
    return false;
  }
  // A failure the thread finds itself, shown only.
  bool Shown(const char* code, const std::string& message) {
    m_page->SetStatus(FailLine(code, message));
    return false;
  }
  // A failure the thread finds itself, kept in the object and written to the report.
  bool Reported(const char* code, const std::string& message) {
    m_worker->m_strErrorCode = code;
    m_worker->m_strErrorMsg = message;
    m_worker->WriteErrorReport();
    return Failed();
  }
  void Pass(const std::string& line) {
    Progress(100);
    m_worker->WriteReport("END");
    m_page->SetStatus(line);
  }

  // Start banner to firmware in program RAM (the common frame's steps 2 to 8).
  bool Prelude(bool erase, bool jumpFromMCode) {
    CSlotWorker& w = W();
    w.WriteReport("START");
    Progress(5);
    if (!w.CheckICVer()) return Shown("I_V01", "IC ver Error");
    Progress(10);
    if (!w.CheckRunningCode(3, false, true, "", nullptr)) return Failed();
    Progress(20);
    if (w.m_bFlashCodeRunning || w.m_bMCodeRunning) {
      if (!erase && !w.GetSystemInfo()) return Failed();
      bool ok = (!erase && jumpFromMCode && w.m_bMCodeRunning && !w.m_bFlashCodeRunning)
                    ? w.JumpToBoot(5000)
                    : w.ForceToBootCode();
      if (!ok) return Failed();
    } else if (!erase) {
      uint8_t page[512] = {};
      if (!w.ReadInfoPage512(page)) return Failed();
      uint32_t ces = 0;
      for (int g = 0; g < 64; ++g) {
        const uint8_t* e = page + g * 8;
        bool blank = true;
        for (int i = 0; i < 7; ++i) blank = blank && e[i] == 0;
        if (!blank) ++ces;
      }
      w.m_nCECount = ces;
    }
    if (!w.CheckRunningCode(0, false, true, "", nullptr)) return Failed();
    if (!w.IspToPram(false)) return Failed();
    Progress(40);
    return true;
  }

  // The CE map from CHCEMap, the RDT record (when it counts) and the dynamic-CE settings.
  void ApplyCeMap(const uint8_t* rdt, bool rdtCounts) {
    CSlotWorker& w = W();
    std::string text = driveini::ReadTrimmed(".\\param.ini", "Options", "CHCEMap", "", 10);
    uint16_t m = text.empty() ? 0 : static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
    uint16_t f = rdtCounts ? static_cast<uint16_t>(U16(rdt + 19)) : 0;
    w.m_wCEMap = f;
    int dynamic = driveini::ReadInt(".\\paramFDB.ini", "Options", "AutoCapacity_DynamicCE_En", 0);
    if (m != 0 || dynamic != 0 || (rdt[12] & 0x02) != 0) {
      if (f == 0) {
        w.SetCEMap(m, true);
      } else {
        w.m_wCEMap = f;
        w.SetCEMap(0, true);
      }
    }
  }

  // Parameter record, RDT record, then the table as far as the object holds it.
  std::vector<uint8_t> TableImage(const uint8_t* param, const uint8_t* rdt) {
    CSlotWorker& w = W();
    size_t tableBytes = size_t{TableSectors(param)} * kSector;
    std::vector<uint8_t> image(tableBytes + 2 * kRecord, 0xFF);
    std::memcpy(image.data(), param, kRecord);
    std::memcpy(image.data() + kRecord, rdt, kRecord);
    if (w.m_pBlockStatusMap) {
      std::memcpy(image.data() + 2 * kRecord, w.m_pBlockStatusMap.get(),
                  std::min<size_t>(tableBytes, w.m_nBlockStatusMapSize));
    }
    return image;
  }

 private:
  CPropertyPage_DBT* m_page;
  std::unique_ptr<CSlotWorker> m_worker;
};

std::string ChecksumPassLine(uint16_t tableSum, uint16_t rdtSum, const uint8_t* rdt) {
  const char* source = (rdt[17] & 0x10) != 0 ? "from RDT" : "Not from RDT";
  return Format(tableSum == rdtSum ? "Pass(CheckSum OK, %s), please re-plug in!!"
                                   : "Pass(CheckSum Fail, %s), please re-plug in!!",
                source);
}

std::string AskForFile(bool save, const std::string& defaultExt, const std::string& filter) {
  ui::FileDialogRequest request;
  request.open = !save;
  request.defaultExt = defaultExt;
  request.filter = filter;
  request.flags = ui::kOfnHideReadOnly | ui::kOfnNoChangeDir |
                  (save ? ui::kOfnOverwritePrompt : ui::kOfnFileMustExist);
  std::string path;
  if (!ui::FileDialog(nullptr, request, &path)) path.clear();
  return path;
}

// The chosen file, read whole within the platform's bound: a cancelled dialog, a file that is not
// a regular one or one over the bound fails (a huge file would exhaust the memory).
bool ReadChosenFile(const std::string& path, std::string* bytes) {
  return !path.empty() && platform::ReadHostFile(platform::HostPath(path), bytes);
}

}  // namespace

bool SotChannelAddress(const CSlotWorker& w, const uint8_t* p, uint32_t ce, uint8_t* t,
                       bool* taken) {
  *taken = false;
  if (w.m_nCENumberMode != 1 && w.m_nCENumberMode != 2) return false;
  if (p[0x28] == 0) return false;
  if (p[0x29] != 0 && (p[0x2A] == 0 || p[0x2C] == 0)) return false;
  if (w.m_bPhysicalCEIndex != 0 && (w.m_qwCEPresentMap >> ce & 1) == 0) return true;
  for (uint32_t j = 0; j < w.m_nDiePerCE && j < 256; ++j) {
    uint8_t e = p[4 + ce];
    uint8_t v = w.m_nCENumberMode == 1 ? e : static_cast<uint8_t>((e >> 3) + 2 * (e & 7));
    if (p[0x29] != 0 && j >= p[0x2C]) {
      v = static_cast<uint8_t>(v + (j / p[0x2C]) * (p[0x2B] / p[0x2A]));
    }
    *t = static_cast<uint8_t>(v % p[0x28]);
    *taken = true;
  }
  return true;
}

unsigned GetBbtThread(CPropertyPage_DBT* page) {
  Task task(page, kRunModeTable);
  if (!task.Prelude(false, true)) return 1;
  CSlotWorker& w = task.W();
  uint8_t p[kRecord] = {}, r[kRecord] = {};
  uint16_t tableSum = 0xFFFF, rdtSum = 0xFFFF;
  // Read once: the whole task works on the table form chosen here.
  bool zn = page->ZnBbtTicked();
  bool rdtRead = false;
  uint32_t rawSize = 0;
  if (zn) {
    rdtRead = w.ReadRDTInfo(r, &rdtSum);
  } else {
    if (!w.ReadBBT(p, &tableSum)) return task.Shown("F_D01", "Get Bad Table fail!!"), 1;
    size_t clear = std::min<size_t>(size_t{TableSectors(p)} * kSector, w.m_nBlockStatusMapSize);
    std::memset(w.m_pBlockStatusMap.get(), 0, clear);
    if (!w.Read3rdBBT(w.m_pBlockStatusMap.get(), p, nullptr, &rawSize)) {
      return task.Shown("F_x50", "Get Bad Table fail!!"), 1;
    }
  }
  task.ApplyCeMap(r, rdtRead);
  if (zn && !w.ReadBBT(p, &tableSum)) return task.Shown("F_D01", "Get Bad Table fail!!"), 1;
  uint32_t ceCount = w.m_bPhysicalCEIndex ? 64 : w.m_nCECount;
  std::string path = AskForFile(true, "txt", "(*.txt)|*.txt||");
  if (!path.empty()) {
    if (!w.SaveBadBlockFile(path, ceCount, p, r)) return task.Failed(), 1;
    if (zn) {
      std::vector<uint8_t> image = task.TableImage(p, r);
      if (!w.SaveBufferToFile(ReplacePathEnding(path, ".dll"), image.data(),
                              static_cast<uint32_t>(image.size()))) {
        return task.Failed(), 1;
      }
    } else {
      bool saved = w.SaveBufferToFile(ReplacePathEnding(path, ".sot"), w.m_pRaw3rdBbt.get(),
                                      std::min(rawSize, w.m_nRaw3rdBbtSize));
      w.m_pRaw3rdBbt.reset();
      if (!saved) return task.Failed(), 1;
    }
  }
  w.FreeBlockStatusMap();
  task.Progress(100);
  w.WriteReport("END");
  if (!path.empty()) page->ShowTextFile(path);
  page->SetStatus(ChecksumPassLine(tableSum, rdtSum, r));
  return 1;
}

unsigned WriteBbtThread(CPropertyPage_DBT* page) {
  Task task(page, kRunModeTable);
  if (!task.Prelude(false, false)) return 1;
  CSlotWorker& w = task.W();
  uint8_t p[kRecord] = {}, r[kRecord] = {};
  std::string path = AskForFile(false, "", "(*.txt)|*.txt||");
  std::string text;
  if (!ReadChosenFile(path, &text)) {
    return task.Reported("S_xMA", Format("Load BBT File: %s failed!!!", path.c_str())), 1;
  }
  w.LoadRDTInfoFromFile(path, r);
  w.LoadBBTParamFromFile(path, p);
  task.ApplyCeMap(r, std::memcmp(r, "ZNRT", 4) == 0);
  uint8_t d[kRecord] = {};
  if (!w.FindBBTParam(d)) return task.Reported("F_D01", "BBT read parameter error!!!"), 1;
  // The drive's own record replaces the file's.
  std::memcpy(p, d, kRecord);
  w.GetSystemInfo();
  size_t tableBytes = size_t{TableSectors(p)} * kSector;
  std::vector<uint8_t> table(std::max<size_t>(tableBytes, 1), 0xFF);
  uint64_t required = uint64_t{w.m_nBlocksPerPlane} * w.m_nCECount * w.m_nPlaneCount;
  if (tableBytes < required) return task.Reported("F_D01", "BBT Info BBTSize error!!!"), 1;
  std::memset(table.data(), 0, static_cast<size_t>(required));
  w.LoadBadBlockFile(path, table.data(), static_cast<uint32_t>(tableBytes), p);
  uint16_t written = 0, read = 0;
  if (!w.WriteBBT(table.data(), r, p, &written, 0)) return task.Failed(), 1;
  if (w.ReadRDTInfo(r, &read)) {
    if (read != written) {
      return task.Reported("F_D01", "BBT Info check sum is not match!!!"), 1;
    }
    if ((r[12] & 0x02) != 0) {
      w.m_wCEMap = static_cast<uint16_t>(U16(r + 19));
      w.SetCEMap(0, true);
    }
  }
  if (w.ReadBBT(p, &read) && read != written) {
    return task.Reported("F_D01", "BBT check sum is not match!!!"), 1;
  }
  w.FreeBlockStatusMap();
  task.Progress(100);
  w.WriteReport("END");
  page->ShowTextFile(path);
  page->SetStatus(kPassReplug);
  return 1;
}

unsigned WriteSotBbtThread(CPropertyPage_DBT* page) {
  Task task(page, kRunModeTable);
  if (!task.Prelude(false, false)) return 1;
  CSlotWorker& w = task.W();
  uint8_t p[kRecord] = {};
  std::string path = AskForFile(false, "", "(*.sot)|*.sot||");
  if (!path.empty() && path.find("sot") == std::string::npos) {
    page->SetStatus("File error, not '*.sot' file!!");
    return 1;
  }
  std::string file;
  auto loadFailed = [&] {
    return task.Reported("S_xMA", Format("Load BBT File: %s failed!!!", path.c_str()));
  };
  if (!ReadChosenFile(path, &file)) return loadFailed(), 1;
  w.GetSystemInfo();
  uint32_t blocks = w.m_nBlocksPerCE;
  uint32_t s = blocks / kEntriesPerRecord + (blocks % kEntriesPerRecord != 0 ? 1 : 0);
  size_t ceBytes = size_t{s} * kSector;
  // Without a sector per CE there is nothing to sum.
  if (s == 0) return loadFailed(), 1;
  uint16_t unused = 0;
  w.ReadBBT(p, &unused);
  w.FreeBlockStatusMap();
  struct Target {
    uint32_t ce;
    uint8_t address;
  };
  std::vector<Target> targets;
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    if ((w.m_wCEMap != 0 && (w.m_wCEMap >> ce & 1) == 0) || p[4 + ce] == kNoCe) continue;
    // A file too short for this CE's block would be read beyond its end; a longer one is fine.
    if (file.size() < (ce + 1) * ceBytes) return loadFailed(), 1;
    uint8_t t = 0;
    bool taken = false;
    if (!SotChannelAddress(w, p, ce, &t, &taken))
      return task.Shown("F_x50", "Write Bad Table fail!!"), 1;
    if (taken) targets.push_back({ce, t});
  }
  std::vector<uint8_t> buffer(ceBytes);
  for (const Target& target : targets) {
    std::memcpy(buffer.data(), file.data() + target.ce * ceBytes, ceBytes);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 510; ++i) sum += buffer[i];
    buffer[510] = static_cast<uint8_t>(sum);
    buffer[511] = static_cast<uint8_t>(sum >> 8);
    if (!w.Write3rdBBTRaw(buffer.data(), s, target.address)) {
      return task.Shown("F_x50", "Write Bad Table fail!!"), 1;
    }
  }
  task.Progress(100);
  w.WriteReport("END");
  page->ShowTextFile(path);
  page->SetStatus(kPassReplug);
  return 1;
}

unsigned EraseAllThread(CPropertyPage_DBT* page) {
  bool polling = driveini::ReadInt(".\\param.ini", "Options", "use_polling", 0) == 1;
  Task task(page, kRunModeErase);
  if (!task.Prelude(true, false)) return 1;
  CSlotWorker& w = task.W();
  if (!w.EraseAllBlock(9, true, page->m_pProgress, 30, polling)) return task.Failed(), 1;
  task.Progress(90);
  if (!w.CheckRunningCode(0, false, true, "", nullptr)) return task.Failed(), 1;
  task.Pass(kPassReplug);
  return 1;
}

unsigned SortBbtThread(CPropertyPage_DBT* page) {
  Task task(page, kRunModeTable);
  if (!task.Prelude(false, false)) return 1;
  CSlotWorker& w = task.W();
  uint8_t p[kRecord] = {}, r[kRecord] = {};
  uint16_t tableSum = 0xFFFF, rdtSum = 0xFFFF;
  bool rdtRead = w.ReadRDTInfo(r, &rdtSum);
  if (!rdtRead) std::memset(r, 0, sizeof(r));
  task.ApplyCeMap(r, rdtRead);
  if (!w.ReadBBT(p, &tableSum)) return task.Shown("F_D01", "Get Bad Table fail!!"), 1;
  std::string folder = GetProgramFolder() + "\\Configuration\\BBT\\";
  uint32_t ceCount = w.m_bPhysicalCEIndex ? 64 : w.m_nCECount;
  if (!w.SaveBadBlockFile(folder + "BBT.txt", ceCount, p, r)) return task.Failed(), 1;
  if (!w.Write3rdBBT(p)) return task.Failed(), 1;
  std::vector<uint8_t> image = task.TableImage(p, r);
  if (!w.SaveBufferToFile(folder + "BBT.dll", image.data(), static_cast<uint32_t>(image.size()))) {
    return task.Failed(), 1;
  }
  w.FreeBlockStatusMap();
  task.Pass(ChecksumPassLine(tableSum, rdtSum, r));
  return 1;
}
