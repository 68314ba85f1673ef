// CBlockMapDlg (dialog 329 "BLOCK_MAP"): the bad blocks of one slot report as a colour grid per
// flash channel. Row r of a map holds blocks 16r .. 16r + 15 of each CE shown in it; CE group g
// (CE g on channel 0, CE g + 8 on channel 1) is its label column 1 + 17g and the block columns
// 2 + 17g + b. Two report layouts are read: the scan's and the RDT log reader's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/sheet.h"
#include "viewers/block_map_cells.h"
#include "viewers/report_list.h"

class CBlockMapDlg : public ui::Dialog {
 public:
  enum : int {
    kIdMapCh0 = 1882,
    kIdMapCh1 = 1883,
    kIdLegend = 1898,
    kIdPrevCe = 1307,
    kIdNextCe = 1272,
    kIdPrevCe2 = 1897,
    kIdNextCe2 = 1896,
  };
  static constexpr int kColumns = 137;
  static constexpr int kGroupWidth = 380;
  // The geometries the scan allows; larger ones make no rows.
  static constexpr int kMaxBlocksPerCe = 65536;
  static constexpr int kMaxDies = 16;

  static constexpr ui::COLORREF kBlack = 0x000000;
  static constexpr ui::COLORREF kGrey = 0x646464;
  static constexpr ui::COLORREF kBlue = 0xff0037;
  static constexpr ui::COLORREF kDarkRed = 0x0000cc;
  static constexpr ui::COLORREF kViolet = 0xff3763;
  static constexpr ui::COLORREF kOlive = 0x00bbbb;
  static constexpr ui::COLORREF kLightCyan = 0xffff64;
  static constexpr ui::COLORREF kWhite = 0xffffff;

  explicit CBlockMapDlg(ui::Window* parent = nullptr);
  ~CBlockMapDlg() override;
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  // The report this dialog reads: the slot's in the active result page's folder, else a pick.
  std::string FindReport();
  void ParseScanReport(const std::string& path);
  void ParseRdtLogReport(const std::string& path);
  void BuildGridRows(int planeCount, int blockCount);
  void OnBnClickedPrevCe() { m_map[0].ScrollHorizontal(-kGroupWidth); }
  void OnBnClickedNextCe() { m_map[0].ScrollHorizontal(kGroupWidth); }
  void OnBnClickedPrevCe2() { m_map[1].ScrollHorizontal(-kGroupWidth); }
  void OnBnClickedNextCe2() { m_map[1].ScrollHorizontal(kGroupWidth); }

  // Set by the opener.
  int32_t m_nSlot = 0;
  // 0 scan layout, 1 RDT-log layout.
  int m_bRdtLayout = 0;
  CReportListCtrl m_map[2];
  // The maps' cells, given to the controls on demand.
  CBlockMapCells m_cells[2];
  CReportListCtrl m_legend;

 protected:
  bool HandleEvent(int id, ui::Event event) override;

 private:
  void BuildMapColumns();
  // The map and cell of block `block` of CE `ce` on `channel`; false when it has none.
  bool Cell(int channel, long long ce, long long block, CBlockMapCells** map, int* row,
            int* column);
  // Hands the cells' present row counts to the map controls, which then redraw.
  void ShowCells();
  void ScanLine(const std::string& line);
  void RdtLine(const std::string& line);
  // "Plane Number", "Die Per Flash" and "Max Block Per CE" of both layouts.
  void GeometryLine(const std::string& line);

  int m_nPlanes = 0;
  int m_nDies = 0;
  int m_nBlocks = 0;
};
