#include "ui/hover_button.h"

#include <atomic>

#include "ui/icons.h"

namespace ui {

namespace {
std::atomic<bool> g_appActive{true};
using Lock = std::lock_guard<std::mutex>;
}  // namespace

CHoverButton::CHoverButton(Window* owner, const ControlTemplate& tmpl) : Control(owner, tmpl) {
  for (int i = 0; i < kColorCount; ++i) {
    m_colors[i] = GetSysColor(i % 2 == 0 ? kColorBtnFace : kColorBtnText);
  }
  uint32_t low = 0;
  if (tmpl.style & kStyleDefaultButton) low = 1;
  if (tmpl.style & kStyleAutoCheck) low = 3;
  PreSubclassWindow(low);
}

CHoverButton::~CHoverButton() = default;

int CHoverButton::SetIcon(int inIcon, int outIcon) {
  int result = 0;
  {
    Lock lock(m_mutex);
    m_iconIn = m_iconOut = 0;
    m_iconInW = m_iconInH = m_iconOutW = m_iconOutH = 0;
    IconImage in, out;
    if (inIcon != 0) {
      if (FindIcon(inIcon, &in)) {
        m_iconIn = inIcon;
        m_iconInW = in.width;
        m_iconInH = in.height;
      } else {
        result = 1;
      }
    }
    if (result == 0 && outIcon != 0) {
      if (FindIcon(outIcon, &out)) {
        m_iconOut = outIcon;
        m_iconOutW = out.width;
        m_iconOutH = out.height;
      } else {
        result = 1;
      }
    }
    if (result != 0) {
      m_iconIn = m_iconOut = 0;
      m_iconInW = m_iconInH = m_iconOutW = m_iconOutH = 0;
    }
  }
  Invalidate();
  return result;
}

int CHoverButton::SetAlign(int align, bool repaint) {
  if (align < 0 || align > 3) return 4;
  {
    Lock lock(m_mutex);
    m_align = align;
  }
  if (repaint) Invalidate();
  return 0;
}

int CHoverButton::GetAlign() const {
  Lock lock(m_mutex);
  return m_align;
}

void CHoverButton::PreSubclassWindow(uint32_t buttonStyle) {
  uint32_t low = buttonStyle & 0x0F;
  Lock lock(m_mutex);
  if (low & 0x2) m_checkMode = true;
  if (low == 1) m_default = true;
}

void CHoverButton::OnSetStyle(uint32_t buttonStyle) {
  // The default flag is kept from the first style; only repaint.
  (void)buttonStyle;
  Invalidate();
}

bool CHoverButton::IsCheckBoxMode() const {
  Lock lock(m_mutex);
  return m_checkMode;
}

bool CHoverButton::IsDefault() const {
  Lock lock(m_mutex);
  return m_default;
}

uint32_t CHoverButton::OnGetDlgCode() const {
  return IsDefault() ? kDlgcDefPushButton : kDlgcUndefPushButton;
}

void CHoverButton::OnSetCheck(int state) {
  SetCheck(state == 1 || state == 2 ? 1 : 0);
  Invalidate();
}

int CHoverButton::OnGetCheck() const { return GetCheck(); }

void CHoverButton::SetFlat(bool flat, bool repaint) {
  {
    Lock lock(m_mutex);
    m_flat = flat;
  }
  if (repaint) Invalidate();
}

void CHoverButton::SetTrackAlways(bool on) {
  Lock lock(m_mutex);
  m_trackAlways = on;
}

void CHoverButton::SetDrawBorder(bool on, bool repaint) {
  {
    Lock lock(m_mutex);
    m_drawBorder = on;
  }
  if (repaint) Invalidate();
}

void CHoverButton::SetDrawFlatFocus(bool on, bool repaint) {
  {
    Lock lock(m_mutex);
    m_drawFlatFocus = on;
  }
  if (repaint) Invalidate();
}

void CHoverButton::SetColor(int index, COLORREF color, bool repaint) {
  if (index < 0 || index >= kColorCount) return;
  {
    Lock lock(m_mutex);
    m_colors[index] = color;
  }
  if (repaint) Invalidate();
}

COLORREF CHoverButton::GetColor(int index) const {
  if (index < 0 || index >= kColorCount) return 0;
  Lock lock(m_mutex);
  return m_colors[index];
}

void CHoverButton::OnSysColorChange() {
  {
    Lock lock(m_mutex);
    for (int i = 0; i < kColorCount; ++i) {
      m_colors[i] = GetSysColor(i % 2 == 0 ? kColorBtnFace : kColorBtnText);
    }
  }
  Invalidate();
}

void CHoverButton::SetPressed(bool pressed) {
  {
    Lock lock(m_mutex);
    if (m_pressed == pressed) return;
    m_pressed = pressed;
  }
  Invalidate();
}

void CHoverButton::SetFocused(bool focused) {
  {
    Lock lock(m_mutex);
    if (m_focused == focused) return;
    m_focused = focused;
  }
  Invalidate();
}

bool CHoverButton::IsHover() const {
  Lock lock(m_mutex);
  return m_hover;
}

bool CHoverButton::IsFocused() const {
  Lock lock(m_mutex);
  return m_focused;
}

bool CHoverButton::IsPressed() const {
  Lock lock(m_mutex);
  return m_pressed;
}

void CHoverButton::SetAppActive(bool active) { g_appActive = active; }

void CHoverButton::ClearHover() {
  {
    Lock lock(m_mutex);
    if (!m_hover) return;
    m_hover = false;
  }
  Invalidate();
}

void CHoverButton::OnMouseMove(int x, int y, bool leftDown) {
  Rect r = GetWindowRect();
  bool over = x >= 0 && y >= 0 && x < r.width && y < r.height;
  bool want;
  {
    Lock lock(m_mutex);
    if (leftDown && !m_hover) return;
    bool active = m_trackAlways || g_appActive.load();
    want = m_flat && over && active;
    if (want && m_hover) return;
    if (want) m_hover = true;
  }
  if (want) {
    Invalidate();
  } else {
    ClearHover();
  }
}

void CHoverButton::OnMouseLeave() { ClearHover(); }

void CHoverButton::OnKillFocus() {
  SetFocused(false);
  ClearHover();
}

void CHoverButton::OnSetFocus() { SetFocused(true); }

void CHoverButton::OnActivate(bool active) {
  if (!active) ClearHover();
}

void CHoverButton::OnCancelMode() { ClearHover(); }

bool CHoverButton::OnClicked() {
  SetFocused(true);
  if (IsCheckBoxMode()) {
    SetCheck(GetCheck() ? 0 : 1);
    Invalidate();
  }
  return true;
}

// Both run with the lock held by DrawItem.
void CHoverButton::OnDrawBackground(DrawList* out, Rect* r, COLORREF bk) const {
  if (!m_flat && (m_focused || m_default)) {
    DrawOp frame;
    frame.kind = DrawOp::kFrameRect;
    frame.rect = *r;
    frame.pen = 0x000000;
    out->push_back(frame);
    *r = Rect{r->x + 1, r->y + 1, r->width - 2, r->height - 2};
  }
  DrawOp fill;
  fill.kind = DrawOp::kFillRect;
  fill.rect = *r;
  fill.fill = bk;
  out->push_back(fill);
}

void CHoverButton::OnDrawBorder(DrawList* out, const Rect& r, bool pressed) const {
  if (!m_drawBorder) return;
  DrawOp edge;
  edge.rect = r;
  if (pressed) {
    edge.kind = DrawOp::kEdgeSunken;
    edge.pen = GetSysColor(kColorBtnShadow);
  } else {
    edge.kind = DrawOp::kEdgeRaised;
    edge.pen = GetSysColor(kColorBtnHighlight);
    edge.pen2 = GetSysColor(kColor3dDkShadow);
  }
  out->push_back(edge);
}

void CHoverButton::OnEnable(bool enabled) {
  if (enabled) return;
  // Disabling clears the hover; the focus moves on with the back end's own tab order.
  SetFocused(false);
  ClearHover();
}

void CHoverButton::Paint(DrawList* out) const { DrawItem(out); }

void CHoverButton::DrawItem(DrawList* out) const {
  Rect client = GetWindowRect();
  client.x = client.y = 0;
  std::string caption = GetWindowText();
  Font font = GetFont();
  bool disabled = !IsWindowEnabled();
  bool checked = GetCheck() != 0;
  Lock lock(m_mutex);
  bool pressed = m_pressed || (m_checkMode && checked);
  int bkIndex = kBkOut, fgIndex = kFgOut;
  if (m_hover || pressed) {
    bkIndex = kBkIn;
    fgIndex = kFgIn;
  } else if (m_focused) {
    bkIndex = kBkFocus;
    fgIndex = kFgFocus;
  }
  COLORREF bk = m_colors[bkIndex];
  COLORREF fg = m_colors[fgIndex];

  // 1. Background, 2. border.
  Rect r = client;
  OnDrawBackground(out, &r, bk);
  OnDrawBorder(out, r, pressed);

  // 3. Icon, and the space it leaves for the caption.
  bool offset = pressed && !m_checkMode;
  Rect textRect = client;
  int icon = 0, iw = 0, ih = 0;
  if (m_iconIn != 0) {
    if (m_hover || pressed || m_iconOut == 0) {
      icon = m_iconIn;
      iw = m_iconInW;
      ih = m_iconInH;
    } else {
      icon = m_iconOut;
      iw = m_iconOutW;
      ih = m_iconOutH;
    }
  }
  if (icon != 0) {
    Rect ir{0, 0, iw, ih};
    if (caption.empty()) {
      ir.x = (client.width - iw) / 2;
      ir.y = (client.height - ih) / 2;
    } else {
      switch (m_align) {
        case 0:
          ir.x = m_marginX;
          ir.y = (client.height - ih) / 2;
          textRect = Rect{iw + 2 * m_marginX, 0, client.width - iw - 2 * m_marginX, client.height};
          break;
        case 1:
          ir.x = (client.width - iw) / 2;
          ir.y = m_marginY;
          textRect = Rect{0, ih + 2 * m_marginY, client.width, client.height - ih - 2 * m_marginY};
          break;
        case 2:
          ir.x = client.width - m_marginX - iw;
          ir.y = (client.height - ih) / 2;
          textRect = Rect{0, 0, client.width - iw - 2 * m_marginX, client.height};
          break;
        default:
          ir.x = client.x;
          ir.y = client.y;
          break;
      }
    }
    if (offset) {
      ir.x += m_pressOffsetX;
      ir.y += m_pressOffsetY;
    }
    DrawOp op;
    op.kind = DrawOp::kIcon;
    op.rect = ir;
    op.icon = icon;
    op.disabled = disabled;
    out->push_back(op);
  }

  // 4. Caption.
  if (!caption.empty()) {
    if (offset) {
      textRect.x += m_pressOffsetX;
      textRect.y += m_pressOffsetY;
    }
    DrawOp text;
    text.kind = DrawOp::kTextBox;
    text.text = caption;
    text.font = font;
    text.fill = bk;
    if (disabled) {
      DrawOp light = text;
      light.rect = Rect{textRect.x + 1, textRect.y + 1, textRect.width, textRect.height};
      light.pen = GetSysColor(kColorBtnHighlight);
      out->push_back(light);
      text.rect = textRect;
      text.pen = GetSysColor(kColorBtnShadow);
      out->push_back(text);
    } else {
      text.rect = textRect;
      text.pen = fg;
      out->push_back(text);
    }
  }

  // 5. Focus rectangle.
  if (m_focused && (!m_flat || m_drawFlatFocus)) {
    DrawOp focus;
    focus.kind = DrawOp::kFocusRect;
    focus.rect = Rect{client.x + 3, client.y + 3, client.width - 6, client.height - 6};
    out->push_back(focus);
  }
}

}  // namespace ui
