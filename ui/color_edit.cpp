#include "ui/color_edit.h"

#include <mutex>

namespace ui {

namespace {

using Lock = std::lock_guard<std::mutex>;

std::mutex& ReaderMutex() {
  static std::mutex m;
  return m;
}
CColorEdit::SettingReader& Reader() {
  static CColorEdit::SettingReader reader;
  return reader;
}

constexpr size_t kCompactMaxLines = 30;
constexpr size_t kWideMaxLines = 9;

// The cells of 8 and 16 slots are narrow and tall: a smaller text and more lines.
bool IsCompact(int slots) { return slots == 8 || slots == 16; }

}  // namespace

void CColorEdit::SetSettingReader(SettingReader reader) {
  Lock lock(ReaderMutex());
  Reader() = std::move(reader);
}

int CColorEdit::ReadSetting(const std::string& key, int defaultValue) {
  SettingReader reader;
  {
    Lock lock(ReaderMutex());
    reader = Reader();
  }
  return reader ? reader(key, defaultValue) : defaultValue;
}

CColorEdit::CColorEdit(Window* owner, const ControlTemplate& tmpl) : Control(owner, tmpl) {
  int h = ReadSetting("ColorEditTextH", kDefaultTextHeight);
  int w = ReadSetting("ColorEditTextW", kDefaultTextWidth);
  m_textHeight = h == 0 ? kDefaultTextHeight : h;
  m_textWidth = w == 0 ? kDefaultTextWidth : w;
}

void CColorEdit::SetColors2(COLORREF textColor, COLORREF bkColor) {
  Lock lock(m_mutex);
  m_scheme.SetColors2(textColor, bkColor);
}

void CColorEdit::SetNormalColors(COLORREF textColor, COLORREF bkColor) {
  {
    Lock lock(m_mutex);
    m_scheme.m_normalText = textColor;
    m_scheme.m_normalBk = bkColor;
    m_scheme.m_normalBrush = bkColor;
  }
  Invalidate();
}

void CColorEdit::SetHoverColors(COLORREF textColor, COLORREF bkColor) {
  {
    Lock lock(m_mutex);
    m_scheme.m_hoverText = textColor;
    m_scheme.m_hoverBk = bkColor;
    m_scheme.m_hoverBrush = bkColor;
  }
  Invalidate();
}

CColorScheme CColorEdit::GetScheme() const {
  Lock lock(m_mutex);
  return m_scheme;
}

int CColorEdit::TextHeight() const {
  Lock lock(m_mutex);
  return m_textHeight;
}

int CColorEdit::PaintedLineHeight(int textHeight, int slotCount) {
  return IsCompact(slotCount) && textHeight > 17 ? 15 : textHeight;
}

int CColorEdit::TextWidth() const {
  Lock lock(m_mutex);
  return m_textWidth;
}

void CColorEdit::ReadColorEditTextSize(int height, int width) {
  int iniH = ReadSetting("ColorEditTextH", kDefaultTextHeight);
  int iniW = ReadSetting("ColorEditTextW", kDefaultTextWidth);
  bool apply = (iniH == 0 && iniW != 0) || (height == 50 && width == 50);
  if (!apply) return;
  Lock lock(m_mutex);
  m_textHeight = height;
  m_textWidth = width;
}

std::string CColorEdit::GetText1() const {
  Lock lock(m_mutex);
  return m_text1;
}
std::string CColorEdit::GetText2() const {
  Lock lock(m_mutex);
  return m_text2;
}
std::string CColorEdit::GetText3() const {
  Lock lock(m_mutex);
  return m_text3;
}
void CColorEdit::SetText1(const std::string& text) {
  Lock lock(m_mutex);
  m_text1 = text;
}
void CColorEdit::SetText2(const std::string& text) {
  Lock lock(m_mutex);
  m_text2 = text;
}
void CColorEdit::SetText3(const std::string& text) {
  Lock lock(m_mutex);
  m_text3 = text;
}

void CColorEdit::OnCtlColor(COLORREF* text, COLORREF* bk, COLORREF* brush) const {
  bool enabled = IsWindowEnabled();
  Lock lock(m_mutex);
  bool hover = enabled && m_scheme.m_hover != 0;
  if (text) *text = hover ? m_scheme.m_hoverText : m_scheme.m_normalText;
  if (bk) *bk = hover ? m_scheme.m_hoverBk : m_scheme.m_normalBk;
  if (brush) *brush = hover ? m_scheme.m_hoverBrush : m_scheme.m_normalBrush;
}

bool CColorEdit::IsHover() const {
  Lock lock(m_mutex);
  return m_scheme.m_hover != 0;
}

void CColorEdit::OnMouseMove(int x, int y, bool leftDown) {
  (void)x;
  (void)y;
  (void)leftDown;
  {
    Lock lock(m_mutex);
    if (m_scheme.m_hover) return;
    m_scheme.m_hover = 1;
  }
  Invalidate();
}

void CColorEdit::OnMouseLeave() {
  {
    Lock lock(m_mutex);
    if (!m_scheme.m_hover) return;
    m_scheme.m_hover = 0;
  }
  Invalidate();
}

std::vector<std::string> CColorEdit::SplitLines(const std::string& text, size_t maxLines) {
  std::vector<std::string> lines;
  if (text.find('*') == std::string::npos) {
    lines.push_back(text);
    return lines;
  }
  size_t begin = 0;
  while (lines.size() < maxLines) {
    size_t star = text.find('*', begin);
    std::string line =
        text.substr(begin, star == std::string::npos ? std::string::npos : star - begin);
    if (line.empty()) break;
    lines.push_back(line);
    if (star == std::string::npos) break;
    begin = star + 1;
  }
  return lines;
}

void CColorEdit::Paint(DrawList* out) const {
  Rect client = GetWindowRect();
  std::string text = GetWindowText();
  Font baseFont = GetFont();
  bool enabled = IsWindowEnabled();
  if (enabled) {
    COLORREF fg, bk;
    OnCtlColor(&fg, &bk, nullptr);
    DrawOp fill;
    fill.kind = DrawOp::kRectangle;
    fill.rect = Rect{0, 0, client.width, client.height};
    fill.fill = bk;
    fill.pen = GetSysColor(kColorBtnShadow);
    out->push_back(fill);
    DrawOp line;
    line.kind = DrawOp::kText;
    line.rect = Rect{2, 2, client.width - 4, client.height - 4};
    line.text = text;
    line.font = baseFont;
    line.pen = fg;
    line.fill = bk;
    out->push_back(line);
    return;
  }
  int slots = ReadSetting("SlotNumber", 8);
  bool compact = IsCompact(slots);
  Lock lock(m_mutex);
  if (compact) {
    m_textHeight = PaintedLineHeight(m_textHeight, slots);
    if (m_textWidth > 7) m_textWidth = 6;
  }
  Font font;
  font.height = m_textHeight;
  font.width = m_textWidth;
  font.weight = 900;
  m_scheme.m_normalBrush = m_scheme.m_paintBk;

  DrawOp box;
  box.kind = DrawOp::kRectangle;
  box.rect = Rect{0, 0, client.width, client.height};
  box.fill = m_scheme.m_paintBk;
  box.pen = 0x000000;
  out->push_back(box);

  std::vector<std::string> lines = SplitLines(text, compact ? kCompactMaxLines : kWideMaxLines);
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line that does not fit whole inside the outline is not drawn; a text of one line is.
    bool fits = 2 + static_cast<int>(i + 1) * m_textHeight <= client.height - 1;
    if (i > 0 && !fits) break;
    DrawOp op;
    op.kind = DrawOp::kText;
    op.rect = Rect{2, 2 + static_cast<int>(i) * m_textHeight, client.width - 2, m_textHeight};
    op.text = lines[i];
    op.font = font;
    op.pen = m_scheme.m_paintText;
    op.fill = m_scheme.m_paintBk;
    op.opaque = true;
    out->push_back(op);
  }
}

}  // namespace ui
