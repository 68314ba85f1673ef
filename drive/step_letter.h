// The step letter of an error code: shared routines set codes with 'x' ("I_x01"); the step that
// called them puts its own letter there before it writes the failure block.
#pragma once
#include <string>

inline void ReplaceStepLetter(std::string& code, char letter) {
  for (char& c : code) {
    if (c == 'x') c = letter;
  }
}
