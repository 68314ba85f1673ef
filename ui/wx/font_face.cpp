#include "ui/wx/font_face.h"

#include <strings.h>

namespace ui::wx {

namespace {

// The fixed-pitch faces of a Windows system.
constexpr const char* kFixedPitch[] = {"Courier New", "Courier", "Lucida Console", "Consolas"};
// The system's monospace alias first, then the faces that stand for it on most desktops.
constexpr const char* kMonospace[] = {"Monospace", "DejaVu Sans Mono", "Liberation Mono"};

}  // namespace

std::string FaceToUse(const std::string& face,
                      const std::function<bool(const std::string&)>& installed) {
  if (face.empty() || installed(face)) return face;
  bool fixed = false;
  for (const char* name : kFixedPitch) fixed = fixed || strcasecmp(face.c_str(), name) == 0;
  if (!fixed) return "";
  for (const char* name : kMonospace) {
    if (installed(name)) return name;
  }
  return "";
}

}  // namespace ui::wx
