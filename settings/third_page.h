// The parameter page "Set Param" (dialog 106 "Setting Ini Parameter"): the engineers' editor of
// the product parameter file. It shows what .\param.ini holds, writes the file named in its
// "Path:" edit and copies it over .\param.ini on "Save" and "Save as".
//
// UI thread only. The page reads its files on every activation and keeps no value between them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive/settings_port_map.h"
#include "settings/flash_list.h"
#include "settings/sn_setting_dlg.h"
#include "ui/sheet.h"

class CSataTesterPort;
class CSlotWorker;

namespace settings {

// Controls of dialog 106.
enum ThirdPageId : int {
  // edits
  kIdcCountErase = 1215,
  kIdcWorkingOrder = 1216,
  kIdcModelName = 1217,
  kIdcStartSerial = 1218,
  kIdcTotalCapacity = 1219,
  kIdcMpBin = 1220,
  kIdcSsdSize = 1221,
  kIdcPath = 1223,
  kIdcDdrSize = 1224,
  kIdcBurnInBin = 1225,
  kIdcFwName = 1235,
  kIdcLoop = 1600,
  kIdcLoopSlc = 1609,
  kIdcCountProgram = 1931,
  kIdcCountRead = 1932,
  // buttons
  kIdcLoadMpBin = 1272,
  kIdcBrowsePath = 1274,
  kIdcLoadBurnInBin = 1275,
  kIdcCreateIni = 1307,
  kIdcSave = 1504,
  kIdcSaveAs = 1505,
  kIdcEdit = 1507,
  kIdcCancel = 1508,
  kIdcButtonFrame = 1773,
  kIdcDetect = 1777,
  kIdcDetectId = 1778,
  kIdcSnSetting = 1779,
  kIdcManual = 1780,
  // lists
  kIdcMaxBad = 1519,
  kIdcController = 1520,
  kIdcStation = 1521,
  kIdcFw0 = 1522,
  kIdcFw1 = 1523,
  kIdcFw2 = 1524,
  kIdcFw3 = 1525,
  kIdcBurnFw0 = 1526,
  kIdcBurnFw1 = 1527,
  kIdcBurnFw2 = 1528,
  kIdcBurnFw3 = 1529,
  kIdcSataSpeed = 1530,
  kIdcFw4 = 1531,
  kIdcBurnFw4 = 1532,
  kIdcFlash = 1535,
  kIdcDeviceType = 1536,
  kIdcEcc = 1537,
  kIdcSlcEcc = 1555,
  kIdcRdtMaxBad = 1556,
  kIdcFlashInterface = 1557,
  kIdcMaxCapacity = 1558,
  kIdcMinCapacity = 1562,
  kIdcRdtEraseFail = 1563,
  kIdcRdtProgramFail = 1564,
  kIdcRdtReadFail = 1565,
  kIdcFixedTemp = 1566,
  kIdcBoardType = 1891,
  kIdcPretest = 1893,
  kIdcTempMax = 1933,
  // boxes
  kIdcOnlyIsp = 1533,
  kIdcSameSerial = 1534,
  kIdcOpenConfig = 1538,
  kIdcThermal = 1543,
  kIdcDoPreTest = 1547,
  kIdcCheckBurnInMark = 1551,
  kIdcScanBarCode = 1552,
  kIdcSetSsdSize = 1553,
  kIdcIndustrial = 1569,
  kIdcCheckSelfTable = 1570,
  kIdcFlashClk200 = 1572,
  kIdcSmartC4 = 1573,
  kIdcSmartC7 = 1574,
  kIdcResetSmart = 1575,
  kIdcSkipSdr = 1576,
  kIdcSmartC5 = 1577,
  kIdcSmartC2 = 1578,
  kIdcKeepRdt = 1579,
  kIdcSsc = 1580,
  kIdcDevslpEnable = 1581,
  kIdcSmart01 = 1582,
  kIdcSmartC3 = 1583,
  kIdcTestingCycle = 1602,
  kIdcSlcTestingCycle = 1607,
  kIdcDevslpControl = 1640,
  kIdcUsePartial = 1641,
  kIdcScanWwn = 1655,
  kIdcSataSpeedBox = 1664,
  kIdcCeEnable = 1901,
  kIdcCe0 = 1906,  // CE0 to CE7: 1906 to 1913
  kIdcCe8 = 1915,  // CE8 to CE15: 1915 to 1922
  kIdcCountPercent = 1930,
  // others
  kIdcMessages = 1544,
  kIdcAnimation = 1550,
  kIdcFwLabel = 1560,
  // captions and frames the page's handlers address
  kIdsStation = 1540,
  kIdsBurnInBin = 1549,
  kIdsSerial = 1559,
  kIdsDeviceType = 1561,
  kIdsSsdSizeUnit = 1567,
  kIdsBurnInGroup = 1568,
  kIdsMpBin = 1571,
  kIdsRdtGroup = 1589,
  kIdsLoop = 1601,
  kIdsLoopSlc = 1610,
  kIdsFwName = 1648,
  kIdsEcc = 1762,
  kIdsSlcEcc = 1763,
  // captions without an id of their own in the template
  kIdsStandardGroup = 2001,
  kIdsWorkingOrder,
  kIdsModelName,
  kIdsController,
  kIdsTotalCapacity,
  kIdsCapacityUnit,
  kIdsDdrSize,
  kIdsDdrUnit,
  kIdsSataSpeed,
  kIdsFlash,
  kIdsUpgradeGroup,
  kIdsFwVersion,
  kIdsBurnInFwVersion,
  kIdsOtherGroup,
  kIdsMaxBad,
  kIdsRdtMaxBad,
  kIdsFlashInterface,
  kIdsBoardType,
  kIdsMaxCapacity,
  kIdsMinCapacity,
  kIdsFixedTemp,
  kIdsPretest,
  kIdsRdtEraseFail,
  kIdsRdtProgramFail,
  kIdsRdtReadFail,
  kIdsCeGroup,
  kIdsCh0,
  kIdsCh1,
  kIdsPathGroup,
  kIdsPath,
};

// The values of the "Maximum capacity" and "Minimum capacity" lists, by index (39 entries).
const int* ThirdPageCapacityValues();

// The typed capacity text ("64GB", "1TB", "300MB") in MB; false without one of the three units.
bool ParseTypedCapacity(const std::string& typed, uint32_t* mb);
// A typed capacity rounded as Create Ini compares it with the drive: whole GB above 820 MB
// (a remainder above 819.2 MB rounds up), else the power of two from 8 to 1024 within 20 %.
uint32_t RoundTypedCapacity(uint32_t mb);

// The Set Param page.
class CThirdPropertyPage : public ui::PropertyPage {
 public:
  CThirdPropertyPage();
  ~CThirdPropertyPage() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnSize(int width, int height) override;

  // Services the page's parts call.
  void LoadSettings();
  // False when the writer refused (nothing written then).
  bool WriteParamFile();
  bool CheckMpBinFile();
  // Tester detection and the bring-up of the first drive that answers (Create Ini).
  bool DetectTesters();
  bool DetectDriveForCreate();
  void EnableCommandButtons(bool enable, bool withControls);
  void EnableSettingControls(bool enable);
  void ShowControlsForStation(int station);
  bool SetFlashMakerName(uint8_t makerCode);
  void ClearMessages();
  void AddMessage(const std::string& text);
  std::string LoadCaption(int controlId, int stringId);
  void BuildFlashList(const std::string& binPath, bool listAll, const std::string& flashId);

  // SMART ID list behind "Disable Smart ID - C3" and "- C5".
  void LoadSmartIdArray();
  bool HasSmartId(uint8_t id) const;
  void SetSmartId(uint8_t id, bool add);
  void ShowSmartIdCheck(uint8_t id);
  void SaveSmartIdChecks();

  // Handlers (message map).
  void OnBnClickedCreateIni();
  void OnBnClickedDetect();
  void OnBnClickedDetectId();
  // The work device object of "Detect" and "Detect ID" for a device number, with the page's
  // run flags.
  std::unique_ptr<CSlotWorker> NewWorkDevice(uint32_t device) const;
  void OnBnClickedManual();
  void OnBnClickedSave();
  void OnBnClickedSaveCopy();
  void OnBnClickedEdit();
  void OnBnClickedCancel();
  void OnBnClickedDevslpControl();
  void OnBnClickedSataSpeedBox();
  void OnBnClickedLoadMpBin();
  void OnBnClickedLoadBurnInBin();
  void OnBnClickedBrowseParamFile();
  void OnCbnSelchangeFwVersion(int id);
  void OnCbnSelchangeBurnInFwVersion(int id);
  void OnCbnSelchangeControllerType();
  void OnCbnSelchangeTestStation();
  void OnCbnSelchangeSataSpeed();
  void OnCbnSelchangeDeviceType();
  void OnBnClickedOnlyUpgradeIcFirmware();
  void OnBnClickedUseSameSerialNum();
  void OnBnClickedOpenConfigFile();
  void OnBnClickedDoSelfBurnInPreTest();
  void OnBnClickedScanBarCode();
  void OnBnClickedSetSsdSize();
  void OnBnClickedCheckSelfBurnInTable();
  void OnBnClickedTestingCycle();
  void OnBnClickedSlcTestingCycle();
  void OnCbnSelchangeFlash();
  // The flash fields (type, maker, capacity, count, ID) of a flash-list record.
  void TakeFlashRecord(const FlashRecord& record);
  // Shows a capacity in "SSD Total Capacity(Physical)", remembering the MB its text stands for.
  void ShowTotalCapacity(const std::string& text, uint32_t capacityMb);
  void OnCbnSelchangeFlashInterface();
  void OnCbnSelchangeBoardType();
  void OnBnClickedCheckKeepRdtResult();
  void OnBnClickedCeMapEnable();
  void OnBnClickedCountPercent();
  void OnBnClickedSnSetting();
  void OnRButtonDblClk();

  // The serial-number rule dialog, opened by "..." 1779; set by whoever builds that dialog.
  // It gets the page's rule and returns true on OK with the rule changed in place.
  using SnRule = ::SnRule;
  using SnRuleEditor = bool (*)(ui::Window* owner, SnRule* rule);
  static SnRuleEditor s_snRuleEditor;

  // State, kept public for the page's parts and the tests that read it back.
  int m_nStation = 3;
  bool m_bEditing = false;
  bool m_bExitConfirmed = false;
  bool m_bLayoutPending = false;
  bool m_bDetectIdShown = false;
  bool m_bDevSlp = false;
  bool m_bRdtMarkRequired = false;
  bool m_bUMarkRequired = false;
  bool m_bBurnInFirmware = false;
  bool m_bPreTest = false;
  bool m_bFlashDetected = false;
  int m_nSataGen = 0;
  int m_nControllerCode = 11;
  std::string m_strModuleForm;
  std::string m_strMpBinPath;
  std::string m_strBurnInBinPath;
  std::string m_strWorkingOrder, m_strModelName, m_strControllerType;
  SnRule m_sn;
  std::string m_strSnStorePath;
  // flash values
  std::string m_strFlashType, m_strFlashMaker, m_strFlashId;
  uint32_t m_nFlashCapacityMb = 0;
  uint32_t m_nFlashNumber = 0;
  // The capacity text the page showed last and the MB it was shown for: the text rounds ("59GB"
  // for 61,057 MB), so a save of it unchanged takes the MB, not the text's reading.
  std::string m_strShownCapacity;
  uint32_t m_nShownCapacityMb = 0;
  uint32_t m_nDdrSize = 0;
  uint32_t m_nDriveDdrSize = 0;
  uint32_t m_nChannels = 0;
  bool m_bHalfCapacity = false;  // no drive sets it
  uint32_t m_nSetSsdSizeGb = 0;
  int m_nBurnInMark = 0;
  std::vector<uint8_t> m_smartIds;

 protected:
  std::unique_ptr<CSataTesterPort> m_tester;
  uint32_t m_portTable[portmap::kPortTableEntries] = {};
  // Maps the ports and gives the device of the first mapped port 0 to 24 (0: none).
  uint32_t FirstMappedDevice(portmap::Match match);
  bool HandleEvent(int id, ui::Event event) override;

 private:
  bool FillBinFromFolder(const char* folder, std::string* path);
  void SelectEntry(int id, int index);
  int Sel(int id) const;
  bool Checked(int id) const { return IsDlgButtonChecked(id); }
  void Check(int id, bool on) { CheckDlgButton(id, on ? 1 : 0); }
  void Show(int id, bool show);
  void Enable(int id, bool enable);
  void BuildPretestList();
  void LayoutControls(int width, int height);
  bool RunSave(bool saveAs);
  void AbortWrite();
  void StartAnimation();
  void StopAnimation();
};

}  // namespace settings
