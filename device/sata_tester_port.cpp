#include "device/sata_tester_port.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "device/sata_settings.h"
#include "platform/format.h"
#include "platform/win_error.h"

namespace {

constexpr uint32_t kQueryTimeOut = 10;
constexpr uint32_t kInquiryLength = 36;
constexpr uint16_t kTesterVendorId = 0x0D7D;
constexpr uint16_t kTesterProductId = 0x144F;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

CSataTesterPort::CSataTesterPort() : m_area(new uint8_t[kRequestAreaSize - kDataOffset]()) {}

CSataTesterPort::~CSataTesterPort() = default;

std::unique_ptr<platform::DeviceHandle> CSataTesterPort::OpenDrive(uint32_t driveNumber) {
  return platform::OpenDevice(Format("\\\\.\\PhysicalDrive%u", static_cast<unsigned>(driveNumber)));
}

void CSataTesterPort::CloseDrive(std::unique_ptr<platform::DeviceHandle> handle) {
  uint32_t saved = platform::GetLastError();
  handle.reset();
  platform::SetLastError(saved);
}

int CSataTesterPort::BuildPassThrough(uint32_t cdbLength, const uint8_t* cdb, int dataIn,
                                      uint32_t length, uint32_t timeout) {
  if (cdbLength > 16) return -1;
  const uint32_t areaSize = kRequestAreaSize - kDataOffset;
  std::memset(m_area.get(), 0, areaSize);
  m_request = platform::ScsiRequest();
  m_request.cdbLength = 16;
  std::memcpy(m_request.cdb, cdb, cdbLength);
  m_request.senseInfoLength = 24;
  m_request.direction = static_cast<platform::DataDirection>(dataIn);
  m_request.dataLength = length < areaSize ? length : areaSize;
  m_request.data = m_area.get();
  m_request.timeoutSeconds = timeout;
  return 0;
}

int CSataTesterPort::Query(uint32_t driveNumber) {
  auto handle = OpenDrive(driveNumber);
  if (!handle) return static_cast<int>(platform::GetLastError());
  m_hDrive = handle.get();
  bool ok = handle->ScsiPassThrough(m_request);
  // A failed I/O control that leaves no error behind still failed.
  uint32_t error = ok ? platform::kErrorSuccess : platform::GetLastError();
  if (!ok && error == platform::kErrorSuccess) error = platform::kErrorGenFailure;
  m_hDrive = nullptr;
  CloseDrive(std::move(handle));
  if (!ok) return static_cast<int>(error);
  m_pData = m_area.get();
  return m_request.scsiStatus;
}

int CSataTesterPort::ReadUSBPage(uint32_t driveNumber) {
  const uint8_t cdb[16] = {0x08, 0xF2, 0xA0};
  BuildPassThrough(16, cdb, 1, kTesterUsbPageSize, kQueryTimeOut);
  return Query(driveNumber);
}

int CSataTesterPort::Inquiry(uint32_t driveNumber) {
  const uint8_t cdb[16] = {0x12, 0, 0, 0, kInquiryLength};
  BuildPassThrough(16, cdb, 1, kInquiryLength, kQueryTimeOut);
  return Query(driveNumber);
}

namespace {

// Product identification (INQUIRY bytes 16 on) of a tester bridge.
bool IsTesterProduct(const uint8_t* inquiry) {
  const char* product = reinterpret_cast<const char*>(inquiry + 16);
  return std::memcmp(product, "SATA TESTER-S", 13) == 0 ||
         std::memcmp(product, "SATA3-TESTER", 12) == 0;
}

}  // namespace

bool CSataTesterPort::DetectTesters() {
  std::string assign = Trim(satasettings::ReadAssignTester().substr(0, 2));
  bool assigned = !assign.empty();
  long assignedSlot = assigned ? std::strtol(assign.c_str(), nullptr, 10) : -1;

  // Every entry detection can fill starts cleared, not only those of drive numbers 0 to 24.
  std::memset(m_slot, 0, sizeof m_slot);

  bool anyTester = false;
  for (uint32_t drive = 0; drive < kTesterDetectDrives && !anyTester; ++drive) {
    if (Inquiry(drive) == 0 && IsTesterProduct(m_pData)) anyTester = true;
  }
  if (!anyTester) return false;

  std::memcpy(m_vendorId, &kTesterVendorId, 2);
  std::memcpy(m_productId, &kTesterProductId, 2);

  for (uint32_t drive = 0; drive < kTesterDetectDrives; ++drive) {
    if (Inquiry(drive) != 0 || !IsTesterProduct(m_pData)) continue;
    if (ReadUSBPage(drive) != 0) continue;
    const uint8_t* page = m_pData;
    bool bridge =
        std::memcmp(page + 196, "KESTRO", 6) == 0 || std::memcmp(page + 196, "ZnMark", 6) == 0;
    if (!bridge || std::memcmp(page + 8, m_vendorId, 2) != 0 ||
        std::memcmp(page + 10, m_productId, 2) != 0) {
      continue;
    }
    uint32_t slot = static_cast<uint32_t>(HexDigit(page[118]) * 16 + HexDigit(page[120]));
    if (slot == 0 || slot > kTesterMaxSlot) return false;
    m_slot[slot] = drive;
  }

  if (assigned) {
    for (uint32_t i = 0; i <= kTesterMaxSlot; ++i) {
      if (static_cast<long>(i) != assignedSlot) m_slot[i] = 0;
    }
  }
  return true;
}
