// The face the wxWidgets back end draws a named face in, against sets of installed faces.
#include "ui/wx/font_face.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(WxFontFace, AMissingFixedPitchFaceBecomesTheSystemsMonospaceFace) {
  const std::set<std::string> desktop = {"DejaVu Sans", "DejaVu Sans Mono", "Monospace", "Sans"};
  const std::set<std::string> noAlias = {"DejaVu Sans", "DejaVu Sans Mono"};
  const std::set<std::string> withCourier = {"Courier New", "Monospace", "Arial"};
  const std::set<std::string> noMono = {"DejaVu Sans"};
  struct Case {
    const char* face;
    const std::set<std::string>* installed;
    const char* used;
  } cases[] = {
      {"Courier New", &desktop, "Monospace"},
      {"courier new", &desktop, "Monospace"},
      {"Consolas", &desktop, "Monospace"},
      {"Courier New", &noAlias, "DejaVu Sans Mono"},
      {"Courier New", &withCourier, "Courier New"},
      {"Arial", &withCourier, "Arial"},
      {"Courier New", &noMono, ""},
      {"Arial", &desktop, ""},  // a proportional face keeps the base face
      {"", &desktop, ""},
  };
  for (const Case& c : cases) {
    auto installed = [&](const std::string& name) { return c.installed->count(name) != 0; };
    EXPECT_EQ(ui::wx::FaceToUse(c.face, installed), c.used) << c.face;
  }
}

}  // namespace
