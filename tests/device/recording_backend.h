// A device back end for the command-layer tests: it records every open and request and answers
// as the test tells it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/device_io.h"

namespace devicetest {

struct RecordedRequest {
  bool ata = false;
  std::string path;
  platform::ScsiRequest scsi;  // data pointer not to be followed
  platform::AtaRequest ataRequest;
  std::vector<uint8_t> dataOut;  // what a data-out request carried
  std::vector<uint8_t> Cdb() const { return std::vector<uint8_t>(scsi.cdb, scsi.cdb + 16); }
};

class RecordingBackend : public platform::DeviceBackend {
 public:
  // Claims "\\.\PhysicalDrive%d" and paths beginning with "/fake/".
  bool Claims(const std::string& path) const override;
  std::unique_ptr<platform::DeviceHandle> Open(const std::string& path, uint32_t* error) override;

  // Answers; the defaults succeed (SCSI status 0, ATA status 0x50) and fill data-in with 0xA5.
  // Return false with platform::SetLastError to fail the I/O control.
  std::function<bool(const std::string& path, platform::ScsiRequest&)> onScsi;
  std::function<bool(const std::string& path, platform::AtaRequest&)> onAta;
  // Paths that cannot be opened (error 2), or every path when failAllOpens.
  std::vector<std::string> unopenable;
  bool failAllOpens = false;

  std::vector<RecordedRequest> requests;
  std::vector<std::string> opens;  // every open attempt
  int dismounts = 0;
  int closes = 0;
};

}  // namespace devicetest
