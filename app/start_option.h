// --start: Scan and then Start are pressed once the production page has initialised (as an
// operator does when the drives were in place at start-up). Unattended (headless),
// the program then ends when the run has completed, after printing one line per started slot.
#pragma once
#include <cstdio>
#include <string>

class CRUZeriApp;
class CMultiPageStationDlg;
class CPropertyPage_ZNMP;

// "Slot %d: %s" for every slot that got a job in the page's last Start, with the slot's final
// cell text ("*" separating its lines).
std::string StartedSlotLines(const CPropertyPage_ZNMP& page);

// The exit status of an unattended Start.
constexpr int kStartAllPassed = 0;
constexpr int kStartFailed = 1;  // a started slot failed, or a result could not be recorded
constexpr int kStartNothingStarted = 3;

// The status of the page's last Start; for kStartNothingStarted, reason says why.
int StartExitStatus(const CPropertyPage_ZNMP& page, std::string* reason);

// Queues the press on the sheet's UI thread; call before the sheet runs. With exitWhenDone the
// lines go to out, a Start that started no slot says why in one line on err, the sheet closes
// after the run, and *status (when given) receives StartExitStatus.
void PressStartWhenOpen(CPropertyPage_ZNMP& page, CMultiPageStationDlg& sheet, bool exitWhenDone,
                        std::FILE* out = stdout, int* status = nullptr, std::FILE* err = stderr);
