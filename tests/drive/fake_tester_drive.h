// A recording stand-in for a drive in a tester port, answering what the tester-board and boot
// steps send, for tests that need a precise command sequence before the simulated station is at
// hand. Each command is logged as one short name; answers follow the fields set by the test.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device_io.h"

namespace drivetest {

class FakeTesterDrive : public platform::DeviceBackend,
                        public std::enable_shared_from_this<FakeTesterDrive> {
 public:
  // Serves "fake:drive:<port>" for ports 1..portCount and puts them into ROOT_Device.
  explicit FakeTesterDrive(uint32_t portCount = 1);

  bool Claims(const std::string& path) const override;
  std::unique_ptr<platform::DeviceHandle> Open(const std::string& path, uint32_t* error) override;
  uint32_t LogicalDrives() const override;
  uint32_t DriveType(char letter) const override;

  // Handles one SCSI request (called by the handles).
  bool Serve(uint32_t port, platform::ScsiRequest& request);

  std::vector<std::string> Log();
  void ClearLog();

  // --- Answers (set before the step runs) ---
  std::mutex mutex;
  // Card state (status byte of the card-state reply) of successive queries; the last repeats.
  std::deque<uint8_t> cardStates{0x50};
  uint8_t cardPresence = 1;  // reply byte 5
  uint8_t cardBusy = 0;      // reply byte 7
  std::vector<uint8_t> testerPage = std::vector<uint8_t>(528, 0);
  std::deque<uint16_t> currentRaw{0x0400};  // successive card-current readings; last repeats
  uint16_t maxCurrentRaw = 0x0300;
  uint8_t shortReply5V = 0, shortReply3V3 = 0;
  int jumpFailures = 0;                     // failed jump sends before one succeeds
  std::map<std::string, int> failCommands;  // command name -> sends that fail (-1 always)
  uint32_t failError = 1117;                // Windows error of a failed send (31 would be retried)
  uint32_t deviceNumber = 3;                // storage device number of the drive
  // Volumes: letter -> {device number, CD-ROM}; what the volume calls did.
  struct Volume {
    uint32_t deviceNumber;
    bool cdrom;
    bool locked = false;
    bool dismounted = false;
    bool layoutDeleted = false;
  };
  std::map<char, Volume> volumes;
  uint8_t lastCdb[16] = {};  // the CDB of the last request

 private:
  std::string Decode(const platform::ScsiRequest& request) const;
  std::vector<std::string> m_log;
  uint32_t m_portCount;
};

}  // namespace drivetest
