// CHoverButton: an owner-drawn push button that highlights while the pointer is over it and can
// show an icon beside or above its caption. Its drawing is computed here (Paint) and rendered by
// the back end.
#pragma once
#include "ui/control.h"

namespace ui {

class CHoverButton : public Control {
 public:
  // Colour slots.
  enum ColorIndex { kBkIn = 0, kFgIn, kBkOut, kFgOut, kBkFocus, kFgFocus, kColorCount };
  // OnGetDlgCode results.
  static constexpr uint32_t kDlgcDefPushButton = 0x0010;
  static constexpr uint32_t kDlgcUndefPushButton = 0x0020;

  CHoverButton(Window* owner, const ControlTemplate& tmpl);
  ~CHoverButton() override;

  // Icon ids of the in (hovered or pressed) and out icon; 0 for none. 0, or 1 when an icon
  // cannot be found (both are then cleared).
  int SetIcon(int inIcon, int outIcon);
  // Alignment 0 to 3: 0, or 4 when above 3 (nothing changes).
  int SetAlign(int align, bool repaint = true);
  int GetAlign() const;
  // Takes the low four bits of a button style: bit 1 turns on check-box mode, style 1 (default
  // push button) sets the default flag. Later style changes keep the default flag.
  void PreSubclassWindow(uint32_t buttonStyle);
  void OnSetStyle(uint32_t buttonStyle);
  bool IsCheckBoxMode() const;
  bool IsDefault() const;
  uint32_t OnGetDlgCode() const;
  // Check state: 1 and 2 set it, anything else clears it.
  void OnSetCheck(int state);
  int OnGetCheck() const;

  void SetFlat(bool flat, bool repaint = true);
  void SetTrackAlways(bool on);
  void SetDrawBorder(bool on, bool repaint = true);
  void SetDrawFlatFocus(bool on, bool repaint = true);
  void SetColor(int index, COLORREF color, bool repaint = true);
  COLORREF GetColor(int index) const;
  // System colour change: the six colours back to the system button colours, repainted.
  void OnSysColorChange();

  // Item state for drawing, from the back end (or the test driver).
  void SetPressed(bool pressed);
  void SetFocused(bool focused);
  bool IsHover() const;
  bool IsFocused() const;
  bool IsPressed() const;
  // Whether the program has an active window (hover tracking needs one unless tracking always).
  static void SetAppActive(bool active);

  // Pointer and focus messages.
  void OnMouseMove(int x, int y, bool leftDown) override;
  void OnMouseLeave() override;
  void OnKillFocus() override;
  void OnSetFocus() override;
  void OnActivate(bool active);
  void OnCancelMode();
  // The reflected click: takes the focus; in check-box mode toggles the check state.
  bool OnClicked() override;

  void OnEnable(bool enabled) override;

  bool IsCustomDrawn() const override { return true; }
  void Paint(DrawList* out) const override;
  // The whole drawing: background, border, icon, caption, focus rectangle.
  void DrawItem(DrawList* out) const;

 private:
  void OnDrawBackground(DrawList* out, Rect* r, COLORREF bk) const;
  void OnDrawBorder(DrawList* out, const Rect& r, bool pressed) const;
  void ClearHover();

  bool m_flat = true;
  bool m_trackAlways = true;
  bool m_drawBorder = true;
  bool m_drawFlatFocus = false;
  bool m_default = false;
  bool m_checkMode = false;
  int m_align = 0;
  int m_pressOffsetX = 1;
  int m_pressOffsetY = 1;
  int m_marginX = 3;
  int m_marginY = 3;
  bool m_hover = false;
  bool m_pressed = false;
  bool m_focused = false;
  COLORREF m_colors[kColorCount];
  int m_iconIn = 0;
  int m_iconOut = 0;
  int m_iconInW = 0, m_iconInH = 0, m_iconOutW = 0, m_iconOutH = 0;
};

}  // namespace ui
