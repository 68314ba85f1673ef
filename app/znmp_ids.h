// Control ids of the production page (dialog 307) and its timers.
#pragma once
#include <cstdint>

namespace znmp {

constexpr int kPageDialogId = 307;
constexpr int kCellCount = 32;  // the page offers 32 cells; at most 24 are used

constexpr int kIdCellFirst = 1696;      // slot cell buttons 1696-1727
constexpr int kIdStatusFirst = 1215;    // slot status edits 1215-1246
constexpr int kIdProgressFirst = 1728;  // slot progress bars 1728-1759

constexpr int kIdElapsed = 1528;
constexpr int kIdAutoRun = 1775;
constexpr int kIdScanAllId = 1769;
constexpr int kIdKeepSn = 1770;
constexpr int kIdShort = 1772;
constexpr int kIdIL2B = 1774;
constexpr int kIdSlotCount = 1519;
constexpr int kIdBoard = 1520;
constexpr int kIdStation = 1522;
constexpr int kIdCapacity = 1523;
constexpr int kIdClass = 1524;
constexpr int kIdFlashNo = 1968;
constexpr int kIdIniFile = 1692;
constexpr int kIdLock = 1693;
constexpr int kIdMappingByHub = 1680;
constexpr int kIdMappingByDriveNo = 1765;
constexpr int kIdMappingLock = 1766;
constexpr int kIdGood = 1689;
constexpr int kIdBad = 1690;
constexpr int kIdTotal = 1691;
constexpr int kIdSetupInfo = 1681;
constexpr int kIdYield = 1682;
constexpr int kIdFrameSettings = 1686;
constexpr int kIdFrameCells = 1695;
constexpr int kIdFt1Mode = 1687;
constexpr int kIdModeCaption = 1688;
constexpr int kIdInfoList = 1694;
constexpr int kIdFlashIdMask = 1888;
constexpr int kIdStart = 1307;
constexpr int kIdScan = 1272;
constexpr int kIdReset = 1965;
constexpr int kIdSerialNumber = 1806;
constexpr int kIdModelName = 1808;
constexpr int kIdFirmwareName = 1912;
constexpr int kIdMpFw = 1760;
constexpr int kIdFlash = 1761;
constexpr int kIdCe = 1762;
constexpr int kIdDeviceSize = 1763;
constexpr int kIdRdtFw = 1764;
constexpr int kIdCustomMode = 1809;
constexpr int kIdEccThreshold = 1954;
constexpr int kIdSlcEccThreshold = 1955;
constexpr int kIdCycle = 1958;
constexpr int kIdCycleSlc = 1959;
constexpr int kIdBoardCaption = 1969;
constexpr int kIdSnSetting = 1807;
constexpr int kIdErrorList = 1529;
constexpr int kIdOrg = 1504;
constexpr int kIdCopy = 1824;
constexpr int kIdRdtEdit = 1960;
constexpr int kIdResetMap = 1964;
// Labels.
constexpr int kIdLabelPass = 1683;
constexpr int kIdLabelFail = 1684;
constexpr int kIdLabelTotal = 1685;
constexpr int kIdLabelSlotCount = 1767;
constexpr int kIdLabelSerial = 1559;
constexpr int kIdLabelModel = 1560;
// Labels no operation reads.
constexpr int kIdLabelStation = 1971;
constexpr int kIdLabelCapacity = 1972;
constexpr int kIdLabelClass = 1973;
constexpr int kIdLabelFirmware = 1976;
constexpr int kIdLabelRdt = 1980;
// The large watermark text across the cell area.
constexpr int kIdWatermark = 1981;
// A check box that is never shown: jobs outside auto-run get it, so they see it unselected.
constexpr int kIdHiddenAutoRun = 1982;

// Page timers.
constexpr uint32_t kTimerRun = 2;
constexpr uint32_t kTimerIdentify = 3;
constexpr uint32_t kTimerRemovedByLink = 4;
constexpr uint32_t kTimerRemovedByTemp = 5;
constexpr uint32_t kTimerCustomMode = 6;

}  // namespace znmp
