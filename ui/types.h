// Plain values shared by the UI layer and its back ends: colours, rectangles, fonts, control kinds,
// style flags, events and the button and box constants the pages use.
#pragma once
#include <cstdint>
#include <string>

namespace ui {

// 0x00BBGGRR, as the pages give their colours.
using COLORREF = uint32_t;
constexpr COLORREF Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t RedOf(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// A rectangle in pixels: position and size.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Contains(int px, int py) const {
    return px >= x && px < Right() && py >= y && py < Bottom();
  }
  bool operator==(const Rect&) const = default;
};

// A logical font. An empty face is the toolkit's default face; height 0 the default size.
struct Font {
  std::string face;
  int height = 0;
  int width = 0;
  int weight = 400;  // 400 normal, 700 bold, 900 heavy
  bool operator==(const Font&) const = default;
};

enum class ControlKind {
  kButton,
  kCheckBox,
  kEdit,
  kStatic,
  kGroup,
  kDropList,  // drop-down list, not editable
  kCombo,     // editable combo
  kListBox,
  kReportList,
  kGrid,  // large table with per-cell colours
  kProgress,
  kAnimation,
  kHoverButton,
  kColorEdit,
};
const char* ControlKindName(ControlKind kind);

// Style flags of a template entry.
enum Style : uint32_t {
  kStyleNone = 0,
  kStyleHidden = 1u << 0,
  kStyleDisabled = 1u << 1,
  kStyleReadOnly = 1u << 2,
  kStylePassword = 1u << 3,
  kStyleDigits = 1u << 4,
  kStyleSorted = 1u << 5,
  kStyleMultiline = 1u << 6,
  kStyleDefaultButton = 1u << 7,  // default push button
  kStyleAutoCheck = 1u << 8,      // check-box behaviour for a hover button
  kStyleCentered = 1u << 9,       // centred static text
  kStyleRight = 1u << 10,         // right-aligned static or edit text
  kStyleVScroll = 1u << 11,
  kStyleHScroll = 1u << 12,
};

// Notifications from controls to their window's message map.
enum class Event {
  kClicked,
  kDoubleClicked,
  kRightClicked,
  kSelChange,
  kDropDown,
  kKillFocus,
  kSetFocus,
  kChange,      // edit or combo text changed by the user
  kItemClick,   // a row (report list) or cell (grid) was clicked
  kItemDouble,  // a row or cell was double-clicked
  kRightDoubleClicked,  // the right button double-clicked on the window itself (id 0)
};
const char* EventName(Event event);

// List and combo results.
constexpr int kErr = -1;  // "not found" / "no selection"

// Message-box types (combine one button set, one icon and optionally kMbDefButton2).
enum MessageBoxType : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
};
constexpr uint32_t kMbButtonMask = 0x0F;
constexpr uint32_t kMbIconMask = 0xF0;

// Results of message boxes and modal dialogs; also the ids of the OK and Cancel buttons.
enum DialogResult : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdYes = 6,
  kIdNo = 7,
};

// System commands of the sheet.
enum SysCommand : int {
  kScMinimize = 0xF020,
  kScMaximize = 0xF030,
  kScClose = 0xF060,
  kScRestore = 0xF120,
};

// System colour indexes.
enum SysColor : int {
  kColorWindow = 5,
  kColorWindowText = 8,
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorGrayText = 17,
  kColorBtnText = 18,
  kColorBtnHighlight = 20,
  kColor3dDkShadow = 21,
  kColor3dLight = 22,
};
COLORREF GetSysColor(int index);

// Keys of the accelerator table.
enum Key : int {
  kKeySpace = 0x20,
  kKeyReturn = 0x0D,
  kKeyEscape = 0x1B,
  kKeyF5 = 0x74,
};
enum KeyModifier : int {
  kModNone = 0,
  kModShift = 1,
  kModCtrl = 2,
  kModAlt = 4,
};

}  // namespace ui
