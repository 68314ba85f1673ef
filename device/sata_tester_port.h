// CSataTesterPort: finds the SATA tester bridges among the physical drives and tells, for each
// tester slot, which physical drive number it is.
//
// It works without a CSataCmd and without the route flags: every query is one buffered SCSI
// pass-through on "\\.\PhysicalDrive%d", one open try, closed again after the query.
//
// Tester USB page (528 bytes, bridge command 0xA0):
//   8-9      USB vendor ID, low byte first (0x0D7D)
//   10-11    USB product ID, low byte first (0x144F)
//   118,120  slot number, high and low hexadecimal digit as characters
//   196-201  bridge vendor text, "KESTRO" or "ZnMark"
//   458-461  "TUCR" when a current offset is present; 462-463 the offset, high byte first
//   484      tester kind: 1 2.5" 5 V, 2 1.8" 3.3 V, 3 SATA V2.5 5 V + 3.3 V, 4 SATA III V3.x
//   486      tester output voltage: 0 old firmware, 1 5 V, 2 3.3 V
#pragma once
#include <cstdint>
#include <memory>

#include "platform/device_io.h"

constexpr uint32_t kTesterUsbPageSize = 528;
constexpr uint32_t kTesterDetectDrives = 25;  // drive numbers 0 to 24 are queried
constexpr uint32_t kTesterMaxSlot = 48;

class CSataTesterPort {
 public:
  CSataTesterPort();
  ~CSataTesterPort();
  CSataTesterPort(const CSataTesterPort&) = delete;
  CSataTesterPort& operator=(const CSataTesterPort&) = delete;

  // "\\.\PhysicalDrive%d", one try; null with the last error set.
  std::unique_ptr<platform::DeviceHandle> OpenDrive(uint32_t driveNumber);
  void CloseDrive(std::unique_ptr<platform::DeviceHandle> handle);
  // -1 when cdbLength exceeds 16; else clears the request area, fills the request, returns 0.
  int BuildPassThrough(uint32_t cdbLength, const uint8_t* cdb, int dataIn, uint32_t length,
                       uint32_t timeout);
  // Queries: the SCSI status (0 good) on a successful I/O control, else the Windows error.
  int ReadUSBPage(uint32_t driveNumber);  // 528 bytes into the data area
  int Inquiry(uint32_t driveNumber);      // 36 bytes into the data area
  // Fills the slot table; false when no drive answers as a tester or a tester reports slot 0
  // or a slot above 48.
  bool DetectTesters();

  // Drive number of a tester slot (0 when not found or out of range).
  uint32_t SlotDrive(uint32_t slot) const { return slot <= kTesterMaxSlot ? m_slot[slot] : 0; }
  const uint32_t* SlotTable() const { return m_slot; }
  // The data of the last successful query (null before one).
  const uint8_t* Data() const { return m_pData; }

 private:
  int Query(uint32_t driveNumber);

  static constexpr uint32_t kRequestAreaSize = 66128;
  static constexpr uint32_t kDataOffset = 80;

  platform::ScsiRequest m_request;
  std::unique_ptr<uint8_t[]> m_area;  // data area: offset 80 to the end of the request area
  platform::DeviceHandle* m_hDrive = nullptr;
  uint32_t m_slot[kTesterMaxSlot + 1] = {};
  uint8_t m_vendorId[2] = {};
  uint8_t m_productId[2] = {};
  const uint8_t* m_pData = nullptr;
};
