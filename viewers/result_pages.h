// The result pages "RDT Result" and "LaterBad Result": their activation marks which result folder
// the block map reads, and their buttons open the block map and (later-bad page) the CE map of
// the port chosen in its combo. They hold nothing else.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/sheet.h"

class CPropertyPage_RDTResult : public ui::PropertyPage {
 public:
  enum : int { kIdBlockMap = 1001 };
  explicit CPropertyPage_RDTResult(const std::string& caption = "RDT Result");
  static std::vector<ui::ControlTemplate> DialogTemplate();
  bool OnSetActive() override;
  void OnBnClickedBlockMap();

 protected:
  bool HandleEvent(int id, ui::Event event) override;
};

class CPropertyPage_LBResult : public ui::PropertyPage {
 public:
  enum : int { kIdBlockMap = 1001, kIdPort = 1002, kIdBrowse = 1003 };
  explicit CPropertyPage_LBResult(const std::string& caption = "LaterBad Result");
  static std::vector<ui::ControlTemplate> DialogTemplate();
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnBnClickedBlockMap();
  void OnBnClickedBrowse();
  // The port chosen in the combo; 0 when none.
  int SelectedPort() const;

 protected:
  bool HandleEvent(int id, ui::Event event) override;
};
