// CColorEdit and CColorScheme: the slot status cell. A disabled colour edit paints itself: a
// filled rectangle in the paint background colour and its text in the paint text colour, split
// into lines at '*', in a heavy font. An enabled one paints as a plain edit in the normal (or,
// while the pointer is over it, the hover) colours.
#pragma once
#include <functional>
#include <string>

#include "ui/control.h"

namespace ui {

// The colour holder of a colour edit; pages also hold one alone.
class CColorScheme {
 public:
  CColorScheme() = default;
  virtual ~CColorScheme() = default;
  // Stores the colours of the disabled (custom) painting; does not repaint.
  void SetColors2(COLORREF textColor, COLORREF bkColor) {
    m_paintText = textColor;
    m_paintBk = bkColor;
  }

  COLORREF m_normalText = 0x000000;  // black on white until a caller sets them
  COLORREF m_normalBk = 0xFFFFFF;
  COLORREF m_paintText = 0x000000;
  COLORREF m_paintBk = 0xFFFFFF;
  COLORREF m_hoverText = 0x000000;
  COLORREF m_hoverBk = 0xFFFFFF;
  uint32_t m_timerId = 1;
  uint32_t m_timerPeriod = 10;
  uint32_t m_hover = 0;
  COLORREF m_normalBrush = 0xFFFFFF;  // colour of the brush handed out for the control
  COLORREF m_hoverBrush = 0xFFFFFF;
};

class CColorEdit : public Control {
 public:
  // Reads an integer setting of the station's UI settings (section "General Info" of the tool
  // settings file): ColorEditTextH, ColorEditTextW, SlotNumber. The program installs one that
  // reads the INI file; without one the defaults apply.
  using SettingReader = std::function<int(const std::string& key, int defaultValue)>;
  static void SetSettingReader(SettingReader reader);
  static int ReadSetting(const std::string& key, int defaultValue);

  static constexpr int kDefaultTextHeight = 20;
  static constexpr int kDefaultTextWidth = 9;

  CColorEdit(Window* owner, const ControlTemplate& tmpl);

  // Colours (any thread). SetColors2 does not repaint: set the text or Invalidate after it.
  void SetColors2(COLORREF textColor, COLORREF bkColor);
  void SetNormalColors(COLORREF textColor, COLORREF bkColor);
  void SetHoverColors(COLORREF textColor, COLORREF bkColor);
  CColorScheme GetScheme() const;

  int TextHeight() const;
  int TextWidth() const;
  // The height of one painted line of a disabled edit of that text height on a page of that
  // many slots: the cells of 8 and 16 slots draw a taller text at 15 pixels.
  static int PaintedLineHeight(int textHeight, int slotCount);
  // Applies a caller's text size when ColorEditTextH reads 0 and ColorEditTextW non-zero, and
  // always for 50 x 50 (the watermark); otherwise the size stays.
  void ReadColorEditTextSize(int height, int width);

  // The three texts the control keeps for its owner.
  std::string GetText1() const;
  std::string GetText2() const;
  std::string GetText3() const;
  void SetText1(const std::string& text);
  void SetText2(const std::string& text);
  void SetText3(const std::string& text);

  // The text and background colours and the brush colour of the control-colour message.
  void OnCtlColor(COLORREF* text, COLORREF* bk, COLORREF* brush) const;
  bool IsHover() const;

  // Hover tracking: the pointer entered, and left the client area.
  void OnMouseMove(int x, int y, bool leftDown) override;
  void OnMouseLeave() override;

  bool IsCustomDrawn() const override { return true; }
  void Paint(DrawList* out) const override;

  // The lines a disabled colour edit draws for a text: split at '*', stopping at the first
  // empty line, at most maxLines.
  static std::vector<std::string> SplitLines(const std::string& text, size_t maxLines);

 private:
  mutable CColorScheme m_scheme;  // the paint recreates the normal brush
  mutable int m_textHeight;
  mutable int m_textWidth;
  std::string m_text1, m_text2, m_text3;
};

}  // namespace ui
