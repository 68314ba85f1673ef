#include "viewers/block_map_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "jobs/page_slot_state.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "ui/backend.h"
#include "viewers/page_task.h"

namespace {

using platform::Format;

constexpr int kLineBuffer = 255;  // lines of at most 254 characters

std::string RightTrim(std::string text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// A number as atoi reads it, kept inside int.
long long Number(const std::string& text, int base = 10) {
  long long v = std::strtoll(text.c_str(), nullptr, base);
  if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFFLL) return -0x7FFFFFFFLL;
  return v;
}

// The text after '=' up to ';'.
int ValueAfterEquals(const std::string& line) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return 0;
  size_t end = line.find(';', eq + 1);
  std::string v = line.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
  return static_cast<int>(Number(v));
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string field;
  for (char c : text) {
    if (c == separator) {
      out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

void Erase(std::string* text, const std::string& what) {
  for (size_t at = text->find(what); at != std::string::npos; at = text->find(what)) {
    text->erase(at, what.size());
  }
}

// True while the file's position is within the platform's read bound.
bool WithinReadBound(std::FILE* file) {
  long at = std::ftell(file);
  return at >= 0 && static_cast<uint64_t>(at) <= platform::kMaxReadBytes;
}

// Reads a file line by line as the reports are read: at most 254 characters a line, and no
// further than the platform's read bound (a chosen file of gigabytes would hold the window).
template <class F>
void ForEachLine(const std::string& path, const char* mode, F f) {
  std::FILE* file = platform::OpenFile(path, mode);
  if (!file) return;
  char buffer[kLineBuffer];
  while (WithinReadBound(file) && std::fgets(buffer, sizeof(buffer), file)) f(RightTrim(buffer));
  std::fclose(file);
}

}  // namespace

CBlockMapDlg::CBlockMapDlg(ui::Window* /*parent*/) : ui::Dialog(DialogTemplate(), "BLOCK_MAP") {}

// The controls outlive the cells they read.
CBlockMapDlg::~CBlockMapDlg() {
  for (int id : {kIdMapCh0, kIdMapCh1}) {
    if (ui::Control* c = GetDlgItem(id)) c->SetCellSource(nullptr, 0);
  }
}

std::vector<ui::ControlTemplate> CBlockMapDlg::DialogTemplate() {
  using ui::ControlKind;
  return {
      {1000, ControlKind::kStatic, "CH0", {10, 10, 60, 20}},
      {kIdPrevCe, ControlKind::kButton, "<- CE", {80, 6, 60, 24}},
      {kIdNextCe, ControlKind::kButton, "CE ->", {150, 6, 60, 24}},
      {kIdMapCh0, ControlKind::kGrid, "", {10, 34, 960, 260}},
      {1001, ControlKind::kStatic, "CH1", {10, 302, 60, 20}},
      {kIdPrevCe2, ControlKind::kButton, "<- CE", {80, 298, 60, 24}},
      {kIdNextCe2, ControlKind::kButton, "CE ->", {150, 298, 60, 24}},
      {kIdMapCh1, ControlKind::kGrid, "", {10, 326, 960, 260}},
      {kIdLegend, ControlKind::kGrid, "", {10, 594, 400, 90}},
      {ui::kIdOk, ControlKind::kButton, "OK", {800, 650, 80, 26}, ui::kStyleHidden},
      {ui::kIdCancel, ControlKind::kButton, "Close", {890, 650, 80, 26}},
  };
}

bool CBlockMapDlg::HandleEvent(int id, ui::Event event) {
  if (event == ui::Event::kClicked) {
    switch (id) {
      case kIdPrevCe:
        OnBnClickedPrevCe();
        return true;
      case kIdNextCe:
        OnBnClickedNextCe();
        return true;
      case kIdPrevCe2:
        OnBnClickedPrevCe2();
        return true;
      case kIdNextCe2:
        OnBnClickedNextCe2();
        return true;
      default:
        break;
    }
  }
  return ui::Dialog::HandleEvent(id, event);
}

std::string CBlockMapDlg::FindReport() {
  std::string root;
  if (g_ActivePage == kActivePageRdtResult) {
    root = pagetask::ResultRoot("RDTlog");
  } else if (g_ActivePage == kActivePageLaterBadResult) {
    root = pagetask::ResultRoot("QC");
  }
  std::string prefix = SafePathComponent(
      driveini::ReadTrimmed(".\\PC_MAC_Address.txt", "PC Info", "MAC_Address", "", 19));
  std::string path =
      Format("%s\\D_Reports\\%s_%d_Report.txt", root.c_str(), prefix.c_str(), m_nSlot);
  if (platform::FileExists(path)) return path;
  ui::FileDialogRequest request;
  request.open = true;
  request.filter = "(*.txt)|*.txt||";
  request.flags = ui::kOfnFileMustExist | ui::kOfnHideReadOnly | ui::kOfnNoChangeDir;
  std::string chosen;
  if (!ui::FileDialog(this, request, &chosen)) chosen.clear();
  return chosen;
}

bool CBlockMapDlg::OnInitDialog() {
  m_map[0].Attach(GetDlgItem(kIdMapCh0));
  m_map[1].Attach(GetDlgItem(kIdMapCh1));
  m_legend.Attach(GetDlgItem(kIdLegend));
  std::string path = FindReport();
  if (!path.empty() && platform::FileExists(path)) {
    std::FILE* file = platform::OpenFile(path, "rb");
    if (file) {
      char buffer[kLineBuffer];
      while (WithinReadBound(file) && std::fgets(buffer, sizeof(buffer), file)) {
        std::string line(buffer);
        if (Has(line, "Temperature_Time Log")) {
          m_bRdtLayout = 1;
          break;
        }
        if (Has(line, "Get Max Bad block number Percent")) break;
      }
      std::fclose(file);
    }
  }
  if (m_bRdtLayout) {
    ParseRdtLogReport(path);
  } else {
    ParseScanReport(path);
  }
  return true;
}

void CBlockMapDlg::BuildMapColumns() {
  m_nPlanes = m_nDies = m_nBlocks = 0;
  for (int channel = 0; channel < 2; ++channel) {
    CReportListCtrl& map = m_map[channel];
    if (!map.Control() || map.Control()->GetColumnCount() != 0) continue;
    map.InsertColumnEx(0, "", 2, 0, 0);
    for (int g = 0; g < 8; ++g) {
      int first = 1 + 17 * g;
      map.InsertColumnEx(first, Format("CE_%d", g + 8 * channel), 2, 60, first);
      for (int b = 0; b < 16; ++b) map.InsertColumnEx(first + 1 + b, Format("%x", b), 2, 20, b);
    }
    map.SetExtendedStyle(CReportListCtrl::kFlatScrollBars);
    map.SetExtendedStyle(map.GetExtendedStyle() | CReportListCtrl::kGridLines);
  }
}

void CBlockMapDlg::BuildGridRows(int planeCount, int blockCount) {
  if (planeCount != 2 && planeCount != 4) return;
  if (blockCount < 0 || blockCount > kMaxDies * kMaxBlocksPerCe) return;
  // The cells are drawn on demand: 65,537 rows cost no memory per cell.
  for (CBlockMapCells& cells : m_cells) cells.InsertRows(blockCount / 16 + 1, planeCount);
  ShowCells();
}

void CBlockMapDlg::ShowCells() {
  for (int channel = 0; channel < 2; ++channel) {
    if (ui::Control* c = m_map[channel].Control()) {
      c->SetCellSource(&m_cells[channel], m_cells[channel].Rows());
    }
  }
}

bool CBlockMapDlg::Cell(int channel, long long ce, long long block, CBlockMapCells** map, int* row,
                        int* column) {
  if (channel != 0 && channel != 1) return false;
  if (ce < 0 || ce > 15 || block < 0) return false;
  CBlockMapCells& m = m_cells[channel];
  if (block / 16 >= m.Rows()) return false;
  *map = &m;
  *row = static_cast<int>(block / 16);
  *column = static_cast<int>((ce % 8) * 17 + 2 + block % 16);
  return true;
}

void CBlockMapDlg::GeometryLine(const std::string& line) {
  if (Has(line, "Plane Number")) {
    m_nPlanes = ValueAfterEquals(line);
  } else if (Has(line, "Die Per Flash")) {
    m_nDies = ValueAfterEquals(line);
  } else if (Has(line, "Max Block Per CE")) {
    long long perCe = ValueAfterEquals(line);
    // A geometry the scan cannot have makes no rows rather than millions.
    if (perCe < 0 || perCe > kMaxBlocksPerCe) return;
    long long blocks = perCe * m_nDies;
    m_nBlocks = m_nDies < 0 || m_nDies > kMaxDies ? -1 : static_cast<int>(blocks);
    BuildGridRows(m_nPlanes, m_nBlocks);
  }
}

void CBlockMapDlg::ScanLine(const std::string& line) {
  if (Has(line, "CENo_") && Has(line, "/Die_")) {
    size_t underscore = line.find('_');
    size_t slash = line.find('/', underscore);
    if (underscore != std::string::npos && slash != std::string::npos) {
      long long c = Number(line.substr(underscore + 1, slash - underscore - 1));
      if (c >= 0 && c < 16) {
        m_cells[c < 8 ? 0 : 1].LightCeColumn(static_cast<int>(c % 8),
                                             m_nBlocks > 0 ? m_nBlocks / 16 : 0);
      }
    }
  }
  GeometryLine(line);
  bool early = Has(line, "Early Bad Block_");
  if (!early && !Has(line, "Later Bad Block_")) return;
  std::string clean;
  for (char c : line) {
    if (c != ' ') clean += c;
  }
  for (const char* token : {"Channel:", "CE:", "Die:", "Plane:"}) Erase(&clean, token);
  Erase(&clean, early ? "EarlyBadBlock_" : "LaterBadBlock_");
  // channel,CE,die,plane;block(hex)kind
  size_t semi = clean.find(';');
  if (semi == std::string::npos) return;
  std::vector<std::string> head = Split(clean.substr(0, semi), ',');
  if (head.size() != 4) return;
  std::string tail = clean.substr(semi + 1);
  size_t open = tail.find('(');
  size_t close = open == std::string::npos ? std::string::npos : tail.find(')', open);
  if (open == std::string::npos || open == 0 || close == std::string::npos) return;
  std::string kind = tail.substr(close + 1);
  int channel = head[0] == "0" ? 0 : head[0] == "1" ? 1 : -1;
  CBlockMapCells* map = nullptr;
  int row = 0, column = 0;
  if (!Cell(channel, Number(head[1]), Number(tail.substr(0, open)), &map, &row, &column)) return;
  auto set = [&](ui::COLORREF bk, ui::COLORREF text, const std::string& label) {
    map->Mark(row, column, bk, text, label);
  };
  struct Kind {
    const char* kind;
    const char* label;
  };
  if (early) {
    set(kBlack, kWhite, "0_Early Bad");
    static const Kind kRdt[] = {{"EraseBad-RDT", "1_Erase-RDT"},
                                {"ProgramBad-RDT", "2_Program-RDT"},
                                {"ReadBad-RDT", "3_Read-RDT"},
                                {"RaidReadBad-RDT", "4_RaidRead-RDT"}};
    static const Kind kOlb[] = {{"Erase-OLB", "1_Erase-OLB"},
                                {"Program-OLB", "2_Program-OLB"},
                                {"Read-OLB", "3_Read-OLB"},
                                {"Raid-OLB", "4_RaidRead-OLB"}};
    for (const Kind& k : kRdt) {
      if (kind == k.kind) set(kBlue, kWhite, k.label);
    }
    for (const Kind& k : kOlb) {
      if (kind == k.kind) set(kGrey, kWhite, k.label);
    }
    return;
  }
  set(kViolet, channel == 0 ? kBlack : kWhite, "1_Later Bad");
  static const Kind kRun[] = {{"EraseBad-Run", "1_Erase-Run"},
                              {"ProgramBad-Run", "2_Program-Run"},
                              {"ReadBad-Run", "3_Read-Run"},
                              {"RaidReadBad-Run", "4_RaidRead-Run"}};
  for (const Kind& k : kRun) {
    if (kind == k.kind) set(kDarkRed, kWhite, k.label);
  }
}

void CBlockMapDlg::ParseScanReport(const std::string& path) {
  BuildMapColumns();
  if (m_legend.Control() && m_legend.Control()->GetColumnCount() == 0) {
    const std::pair<const char*, int> columns[] = {{"Color", 20}, {"Type", 45},  {"Color", 65},
                                                   {"Type", 60},  {"Color", 60}, {"Type", 60}};
    for (int i = 0; i < 6; ++i)
      m_legend.InsertColumnEx(i, columns[i].first, 2, columns[i].second, i);
    const ui::COLORREF swatch[] = {kBlack, kGrey, kBlue, kDarkRed};
    const char* type[] = {"", "OLB", "RDT", "RUN"};
    for (int r = 0; r < 4; ++r) {
      m_legend.SetItemTextAndColor(r, "");
      m_legend.SetCellBkColor(r, 0, swatch[r]);
      m_legend.SetCellText(r, 1, type[r]);
    }
    const char* rdt[] = {"1:Erase", "2:Prog", "3:Read", "4:Raid"};
    for (int i = 0; i < 4; ++i) m_legend.SetCellText(2, 2 + i, rdt[i]);
  }
  if (path.empty() || !platform::FileExists(path)) return;
  ForEachLine(path, "r", [&](const std::string& line) { ScanLine(line); });
  ShowCells();
}

void CBlockMapDlg::RdtLine(const std::string& line) {
  GeometryLine(line);
  bool factory = Has(line, "Factory bad block");
  bool erase = Has(line, "Erase fail");
  bool program = Has(line, "Program fail");
  bool read = Has(line, "Read uncorrectable fail") ||
              Has(line, "Read correctable bit over threshold") ||
              Has(line, "Read data compare fail");
  if (!factory && !erase && !program && !read) return;
  std::vector<std::string> f = Split(line, ',');
  // A bad-block log line leads with its kind (kind, CE, channel, die, plane, block): its block
  // is field 6, in hexadecimal. A special test line ends with it (cycle, CE, channel, plane,
  // block, page): its block is field 5, printed in decimal.
  bool leadsWithKind = f[0].find_first_not_of(" 0123456789") != std::string::npos;
  size_t blockField = leadsWithKind ? 5 : 4;
  if (f.size() <= blockField) return;
  int channel = f[2] == "0" ? 0 : f[2] == "1" ? 1 : -1;
  CBlockMapCells* map = nullptr;
  int row = 0, column = 0;
  const int blockBase = leadsWithKind ? 16 : 10;
  if (!Cell(channel, Number(f[1]), Number(f[blockField], blockBase), &map, &row, &column)) return;
  auto set = [&](ui::COLORREF bk, ui::COLORREF text, const char* label) {
    map->Mark(row, column, bk, text, label);
  };
  if (factory) {
    set(kBlack, kWhite, "0_Early Bad");
  } else if (erase) {
    set(kOlive, kBlack, "1_Erase Fail");
  } else if (program) {
    set(kBlue, kBlack, "2_Program Fail");
  } else {
    set(kDarkRed, kBlack, "3_Read Fail");
  }
}

void CBlockMapDlg::ParseRdtLogReport(const std::string& path) {
  BuildMapColumns();
  if (m_legend.Control() && m_legend.Control()->GetColumnCount() == 0) {
    const std::pair<const char*, int> columns[] = {
        {"Color", 20}, {"Type", 110}, {"Color", 20}, {"Type", 120}};
    for (int i = 0; i < 4; ++i)
      m_legend.InsertColumnEx(i, columns[i].first, 2, columns[i].second, i);
    for (int r = 0; r < 3; ++r) m_legend.SetItemTextAndColor(r, "");
    m_legend.SetCellBkColor(0, 0, kBlack);
    m_legend.SetCellText(0, 1, "0_Factory Bad");
    m_legend.SetCellBkColor(1, 0, kOlive);
    m_legend.SetCellText(1, 1, "1_Erase  Fail");
    m_legend.SetCellBkColor(1, 2, kBlue);
    m_legend.SetCellText(1, 3, "2_Program Fail");
    m_legend.SetCellBkColor(2, 0, kDarkRed);
    m_legend.SetCellText(2, 1, "3_Read   Fail");
  }
  if (path.empty() || !platform::FileExists(path)) return;
  ForEachLine(path, "rb", [&](const std::string& line) { RdtLine(line); });
  ShowCells();
}
