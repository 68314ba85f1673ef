// CPropertyPage_BinLevel ("Set BinLevel", dialog 342): whether capacity bins are used and up to
// nine bin capacities in GB (ShowBinLevel, SetBin1Cap .. SetBin9Cap of "Options" of param.ini).
// Without a first bin the page proposes bins from drive number 1. Editing is behind the access
// lock; only "Save" writes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "ui/sheet.h"

class CPropertyPage_BinLevel : public ui::PropertyPage {
 public:
  enum : int {
    kIdEnable = 1945,
    kIdShowGroup = 1935,
    kIdBinGroup = 1972,
    kIdCapacityHeading = 1771,
    kIdFirstLabel = 1973,  // 1973, 1975, ..., 1989
    kIdFirstList = 1519,   // 1519 .. 1527
    kIdFirstUnit = 1974,   // 1974, 1976, ..., 1990
    kIdButtonGroup = 1773,
    kIdSave = 1504,
    kIdEdit = 1507,
    kIdCancel = 1508,
  };
  static constexpr int kBins = 9;

  CPropertyPage_BinLevel();
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnBnClickedEdit();
  void OnSave();
  void OnBnClickedCancel();
  void OnBnClickedEnable();
  void EnableEditControls(bool enable);
  void EnableSaveButtons(bool enable, bool withControls);
  void LoadBinLevels();
  // keepUnshown: a load's write-back, which leaves a stored value no entry shows as stored; an
  // explicit Save writes what the lists show.
  void SaveBinLevels(bool keepUnshown = false);
  void LayoutControls();

  bool m_bEditing = false;

 protected:
  bool HandleEvent(int id, ui::Event event) override;

 private:
  // The drive's capacity in GB (drive number 1); false when it cannot be read.
  bool ReadDriveCapacityGB(int* gb, std::vector<int>* proposal);
  ui::Font m_Font{"Arial", 14};
  // Per bin: the stored value when no list entry shows it (the list then shows "0").
  std::array<std::string, 9> m_strUnshown;
};
