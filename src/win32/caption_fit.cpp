#include "win32/caption_fit.h"

#include <algorithm>
#include <string>

namespace orvandex {

namespace {

// What a button or a text box keeps around its text: the border on each side and a little
// room inside it.
constexpr int kButtonRoom = 2 * 3;
constexpr int kTextBoxRoom = 2 * 2;

std::wstring CaptionOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

bool CaptionsFit(const std::vector<PlacedControl>& controls, HFONT font) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  bool fit = true;
  for (const PlacedControl& placed : controls) {
    RECT room;
    GetClientRect(placed.control, &room);
    const std::wstring caption =
        placed.kind == ControlKind::kTextBox ? L"Ag" : CaptionOf(placed.control);
    SIZE text = {0, 0};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    const int extra = placed.kind == ControlKind::kButton    ? kButtonRoom
                      : placed.kind == ControlKind::kTextBox ? kTextBoxRoom
                                                             : 0;
    // A text box scrolls a long text sideways; only the height of its line must fit.
    const bool width_fits = placed.kind == ControlKind::kTextBox || text.cx + extra <= room.right;
    if (!width_fits || text.cy + extra > room.bottom) {
      fit = false;
      break;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return fit;
}

HFONT FittingFont(const std::vector<PlacedControl>& controls, UINT dots_per_inch) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                  dots_per_inch)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  LOGFONTW font = metrics.lfMessageFont;
  if (font.lfHeight > 0) font.lfHeight = -font.lfHeight;  // a cell height taken as the character's
  const int smallest = -MulDiv(kSmallestPointSize, static_cast<int>(dots_per_inch), 72);
  for (;;) {
    HFONT made = CreateFontIndirectW(&font);
    // lfHeight is negative: the character height in pixels; one pixel smaller is one more.
    if (CaptionsFit(controls, made) || font.lfHeight >= smallest) return made;
    DeleteObject(made);
    font.lfHeight = std::min<LONG>(font.lfHeight + 1, smallest);
  }
}

}  // namespace orvandex
