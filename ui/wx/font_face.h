// Which installed face draws a font that the templates ask for by a Windows face name.
#pragma once
#include <functional>
#include <string>

namespace ui::wx {

// The face to draw `face` in, given which faces are installed: the face itself when installed; a
// missing fixed-pitch face becomes the system's monospace face, so that columns of text still
// line up; "" for any other missing face (the base face stays).
std::string FaceToUse(const std::string& face,
                      const std::function<bool(const std::string&)>& installed);

}  // namespace ui::wx
