// A device back end that passes every call to the SG_IO back end and keeps a copy of each
// request and its outcome, so a check can show the CDB and the sense a command produced and count
// how often the command layer sent it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_io.h"

namespace vmtest {

struct RecordedRequest {
  bool ata = false;  // AtaPassThrough, else ScsiPassThrough
  bool ok = false;   // what the back end returned
  uint32_t lastError = 0;
  platform::ScsiRequest scsi;        // data pointer cleared
  platform::AtaRequest ataSent;      // as sent (data pointer cleared)
  platform::AtaRequest ataReturned;  // as returned
  uint32_t durationMs = 0;
};

class RecordingBackend : public platform::DeviceBackend {
 public:
  // Claims exactly path and opens it with inner.
  RecordingBackend(std::string path, std::shared_ptr<platform::DeviceBackend> inner);
  bool Claims(const std::string& path) const override;
  std::unique_ptr<platform::DeviceHandle> Open(const std::string& path, uint32_t* error) override;

  void Clear() { m_requests.clear(); }
  const std::vector<RecordedRequest>& Requests() const { return m_requests; }
  // One line per recorded request: route, CDB or task files, result, status, sense.
  std::string Describe() const;

  void Record(const RecordedRequest& request) { m_requests.push_back(request); }

 private:
  std::string m_path;
  std::shared_ptr<platform::DeviceBackend> m_inner;
  std::vector<RecordedRequest> m_requests;
};

}  // namespace vmtest
