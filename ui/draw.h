// What a custom-drawn control puts on the screen, as a list of simple operations in control
// coordinates. The controls compute it (and tests read it); the toolkit back end renders it.
#pragma once
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

struct DrawOp {
  enum Kind {
    kFillRect,    // rect filled with fill
    kRectangle,   // rect filled with fill, one-pixel outline in pen
    kFrameRect,   // one-pixel frame in pen
    kEdgeRaised,  // 3-D raised edge: light top-left (pen), dark bottom-right (pen2)
    kEdgeSunken,  // shadow frame of a pressed button: pen
    kText,        // text at (rect.x, rect.y), one line, colours pen on fill (opaque when set)
    kTextBox,     // text centred and word-wrapped inside rect
    kIcon,        // icon id at rect (its size); disabled draws it greyed
    kFocusRect,   // dotted focus rectangle
  };
  Kind kind = kFillRect;
  Rect rect;
  COLORREF fill = 0xFFFFFF;
  COLORREF pen = 0x000000;
  COLORREF pen2 = 0x000000;
  bool opaque = false;  // text background filled with fill
  bool disabled = false;
  std::string text;
  Font font;
  int icon = 0;
};

using DrawList = std::vector<DrawOp>;

}  // namespace ui
