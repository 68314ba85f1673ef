// Checks of the test machine itself with bare SG_IO: the disk answers, and the kernel's SAT
// translator behaves as the back end expects (the behaviours its design rests on).
#pragma once
#include <cstdint>
#include <string>

#include "tests/vm/guest_report.h"

namespace vmtest {

// The model text the host gave the disk.
constexpr const char* kDiskModel = "ZNVMDISK";

// The 40-byte model field of IDENTIFY DEVICE data (words 27-46, bytes swapped), trailing
// spaces removed.
std::string IdentifyModel(const uint8_t* identify);
// Sectors the disk holds (words 100-103, or 60-61 without 48-bit addressing).
uint64_t IdentifyCapacity(const uint8_t* identify);

// False when the sg node cannot be used at all (later checks would say nothing useful).
bool RunPeerChecks(const char* path, CheckLog& log);

// Reads count sectors at lba with SCSI READ(16), which the kernel translates itself: the
// independent view of where data landed. False with a check line's detail in *why.
bool ReadThroughKernel(const char* path, uint64_t lba, uint32_t count, uint8_t* data,
                       std::string* why);
// The same with SCSI WRITE(16).
bool WriteThroughKernel(const char* path, uint64_t lba, uint32_t count, const uint8_t* data,
                        std::string* why);

}  // namespace vmtest
