// The editors' check of a firmware image file: its outer layers (frame, scrambling with the
// decimal checksum, container) and each image inside it. The messages are the editor's own, so
// the form carries them; %s is the path.
//
// Container (big-endian): 0-3 image count, 4-7 flash-record count R, 8-13 maker mark "Kestro"
// (case ignored), 64-byte records from 48, then 16-byte entries at 48 + 64 R + 16 k: 8-11 stored
// size S, 12-15 stored offset O; image k is the S - 48 bytes at O + 48. Every count, size and
// offset is bounded against the payload; an entry outside it is refused with the read message.
#pragma once
#include <cstdint>
#include <string>

namespace ui {
class Window;
}

namespace settings {

struct ImageCheckForm {
  // Load checks (false: the short check before saving: 55AA and the IC type only).
  bool loadChecks = true;
  bool checkIcType = false;  // image bytes 2-3 must be 3111
  bool check55Aa = true;
  bool requireU = false;     // byte 4 'U'
  bool requireRdt = false;   // bytes 97-99 "RDT"
  bool allowRdtPad = false;  // P + N may also be the length - 1024
  bool scrambled = true;     // STR_Bin_En 0
  const char* openMessage = "Open MP Binary File Failed !!\nMP BIN File: %s";
  const char* sizeMessage = "File Size of MP BIN Code = 0 !!!\nMP BIN File: %s";
  const char* readMessage = "Read MP BIN Code Failed !!!\nMP BIN File: %s\nNot Security CTL";
  const char* checksumMessage = "MP Bin Code Fail";
  const char* markMessage = "Read MP BIN Code Failed !!!\n";
  const char* pramSumMessage = "PRAM Code CHKSUM NOT matched (%04x-%04x) !!!\n";
  bool emptyIsSizeError = true;  // an empty file: the size message (false: the read message)
};

// What the check found: the frame and its two frame bytes, and the code sizes of the last image
// it looked at.
struct ImageCheckFacts {
  bool framed = false;
  uint8_t frameBytes[2] = {0, 0};
  uint32_t pramSize = 0;
  uint32_t normalSize = 0;
};

// The form of the MP "Load", of the burn-in "Load" and of the check before saving.
ImageCheckForm MpLoadForm();
ImageCheckForm BurnInLoadForm();
ImageCheckForm MpSaveCheckForm();

// True when the file passes; otherwise false with the message to show.
bool CheckImageFile(const std::string& path, const ImageCheckForm& form, std::string* message,
                    ImageCheckFacts* facts = nullptr);

// The file-open dialog of the image "Load" buttons: "(*.bin)|*.bin||", the file must exist, no
// read-only box, starting in initialDir (empty: where the dialog chooses). On OK the full path and
// the file name without its folder; false when left.
bool ChooseImageFile(ui::Window* owner, const std::string& initialDir, std::string* path,
                     std::string* fileName);

// The 16-bit byte sum (modulo 65536).
uint16_t ByteSum16(const uint8_t* bytes, uint64_t count);

// The product-code file-name check: "15002" then the upper-case mark, at the name's start.
bool ImageNameMatches(const std::string& fileName, char mark);

}  // namespace settings
