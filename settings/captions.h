// Captions of the settings windows from the caption file Language chooses (ENG.ini, CHS.ini,
// CHT.ini): one section per window, one key per control; a control the window's table does not
// name is looked up under "Unknown", a missing key gives an empty caption.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace settings {

struct CaptionKey {
  int id;
  const char* key;
};

// The caption of a control: its key in the table (else "Unknown") read from `section` of the
// caption file, at most 259 characters, trimmed.
std::string ReadCaption(const std::string& section, int controlId,
                        const std::vector<CaptionKey>& table);
// The same for a key named directly.
std::string ReadCaptionKey(const std::string& section, const std::string& key);

}  // namespace settings
