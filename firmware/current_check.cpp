// The drive's supply current in normal mode, measured through the tester bridge.
#include <algorithm>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/format.h"

bool CSlotWorker::CheckNormalCurrent(int nCurrentMode) {
  int maxCurrent = driveini::ReadInt(g_ParamIniPath, "General Info", "MaxCurrent", 400);
  double current = 0.0;
  if (!GetCardCurrent(&current)) {
    // The measurement has written its failure block; write it again only when the step letter
    // changed the code, so one failure shows one block.
    std::string before = m_strErrorCode;
    std::replace(m_strErrorCode.begin(), m_strErrorCode.end(), 'x', 'I');
    if (m_strErrorCode != before) WriteErrorReport();
    return false;
  }
  if (m_bRdtStationCurrent && m_bIdleCurrentStat) m_strIdleCurrentStat = Format("%.2f", current);
  if (nCurrentMode == 0) {
    if (static_cast<double>(maxCurrent) < current) {
      m_strErrorCode = "M_I16";
      m_strErrorMsg =
          Format("Device Normal mode Current Over Spec Current, Current= %.2f mA (setting= %d mA)",
                 current, maxCurrent);
      WriteErrorReport();
      return false;
    }
    WriteReport(Format("Check Device Normal mode Current= %.2f mA", current));
  }
  FindCurrentLogs(Format("%.2f\r\n", current), nCurrentMode);
  return true;
}
