// The production run's shared state: written by the production page and by the slots' jobs, read
// by the page's timer, the device-arrival thread and the jobs' auto-run wait.
//
// Per-slot tables are indexed slot - 1 (slots 1 to kMaxSlots). Each job writes only its own
// slot's entries; the page writes them between passes or while a slot is idle. Entries are
// atomic because the page's timer reads them while jobs write them, without the run lock.
//
// State that belongs to one drive at a time (for example whether a scan must keep a fixed
// capacity) lives in the job or the device object, never here, so slots cannot overwrite each
// other's.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

constexpr uint32_t kMaxSlots = 48;

// Values of g_SlotTestState.
constexpr int32_t kSlotIdle = -1;
constexpr int32_t kSlotFail = 0;
constexpr int32_t kSlotPass = 1;
constexpr int32_t kSlotTesting = 2;
constexpr int32_t kSlotNoDevice = 4;

// Status of every slot: -1 idle, 0 FAIL, 1 PASS, 2 testing, 4 no device. The page resets it to
// -1 before each pass and when a slot is identified again.
extern std::atomic<int32_t> g_SlotTestState[kMaxSlots];

// Set by a failing job when StopIfFail is 1; the page clears it at Start and ends its passes.
extern std::atomic<uint8_t> g_bStopRun;
// 2 once the Set Param page was opened while the stop flag was set: the jobs' auto-run wait and
// an open bar-code scan dialog end. Start clears it with the stop flag.
constexpr int32_t kRunStopRequested = 2;
extern std::atomic<int32_t> g_RunStopState;
// 1 while the page runs in auto-run.
extern std::atomic<uint8_t> g_bAutoRunMode;

// The auto-run hand-over: the port (1-based device-list index) of a drive the arrival path just
// placed in an idle slot, 0 when none. The page clears all of it when it starts identifying a
// slot; the slot's waiting job takes a non-zero entry as the port of its next drive.
extern std::atomic<uint32_t> g_SlotNewPort[kMaxSlots];
// ProgramClock() when auto-run started the slot's current drive.
extern std::atomic<int64_t> g_SlotStartClock[kMaxSlots];

// Printed as the first field of every ISP result line; the page sets it to 0 at every refresh.
extern std::atomic<uint8_t> g_IspResultNumber;
// Whether the run has asked "All Serial Number have scan?" yet (0 = not asked); the page sets it
// to 0 before each pass.
extern std::atomic<int32_t> g_nSNConfirmState;

// The legacy page's card-watch switch for mode-7 jobs: non-zero keeps watching, 1 after a
// removal waits for the next drive. The jobs only read it.
extern std::atomic<uint32_t> g_nCardWatch;

// Path of the run's work-order file ("%s\WO_%s_%s.txt"). Set by Start before the pass's first
// job is pushed and not changed while jobs run; the jobs add their ISP result lines to it.
extern std::string g_strWorkOrderPath;

// The serial number scanned for a slot (1 to kMaxSlots): written by the scan dialog and by the
// bring-up in QC mode, read by the runs. Out-of-range slots read empty and are not written.
std::string GetSlotScannedSN(uint32_t slot);
void SetSlotScannedSN(uint32_t slot, const std::string& serialNumber);

// Start's reset of the per-pass state: every status -1, the stop flags and the serial-number
// confirmation cleared. The hand-over table and the clocks are left alone.
void ResetRunStateForPass();
