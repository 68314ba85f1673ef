#include "tests/vm/raw_sgio.h"

#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/format.h"
#include "tests/vm/guest_report.h"

namespace vmtest {

bool RawSgio(int fd, const uint8_t* cdb, uint8_t cdbLength, RawDirection direction, void* data,
             uint32_t length, RawResult* result) {
  *result = RawResult{};
  sg_io_hdr_t io;
  std::memset(&io, 0, sizeof(io));
  io.interface_id = 'S';
  io.cmdp = const_cast<uint8_t*>(cdb);
  io.cmd_len = cdbLength;
  io.dxferp = data;
  io.dxfer_len = length;
  io.dxfer_direction = direction == RawDirection::kIn    ? SG_DXFER_FROM_DEV
                       : direction == RawDirection::kOut ? SG_DXFER_TO_DEV
                                                         : SG_DXFER_NONE;
  io.sbp = result->sense;
  io.mx_sb_len = sizeof(result->sense);
  io.timeout = 20000;
  const uint32_t start = platform::GetTickCount();
  const int rc = ioctl(fd, SG_IO, &io);
  result->durationMs = platform::GetTickCount() - start;
  if (rc != 0) {
    result->error = errno;
    return false;
  }
  result->status = io.status;
  result->hostStatus = io.host_status;
  result->driverStatus = io.driver_status;
  result->senseLength = io.sb_len_wr <= sizeof(result->sense) ? io.sb_len_wr : 0;
  result->resid = io.resid;
  return true;
}

std::string DescribeRaw(const RawResult& result) {
  if (result.error) return Format("ioctl errno %d (%s)", result.error, std::strerror(result.error));
  return Format("status 0x%02X host 0x%04X driver 0x%04X resid %d sense %s", result.status,
                result.hostStatus, result.driverStatus, result.resid,
                DescribeSense(result.sense, result.senseLength).c_str());
}

}  // namespace vmtest
