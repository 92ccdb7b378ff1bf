#include "win32/caption_fit.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace orvandex {

namespace {

// What the box of a root folder must show whole: capitals with marks above them and letters and
// signs that reach below the line, Latin and Cyrillic.
constexpr wchar_t kTallAndDeepText[] = L"ÅÉЙÖ_gjpqy()[]ДЦЩ";

std::wstring CaptionOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// True iff a pixel of black text drawn on white is dark enough to be seen: the faint edge that
// smoothing gives a glyph may be cut without harm.
bool Inked(std::uint32_t pixel) {
  constexpr std::uint32_t kWhite = 3 * 255;
  constexpr std::uint32_t kSeen = 3 * 64;  // a quarter of black, the three colours summed
  return kWhite - ((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) >= kSeen;
}

// A text as the font of `dc` sets it on one line: the size of its cell (the advance of the text
// by the height of the font) and the smallest rectangle that holds every pixel it inks,
// relative to the top-left corner of the cell (empty when it inks none).
struct SetText {
  SIZE cell = {0, 0};
  RECT ink = {0, 0, 0, 0};
};

SetText Set(HDC dc, const std::wstring& text) {
  SetText set;
  const int length = static_cast<int>(text.size());
  GetTextExtentPoint32W(dc, text.c_str(), length, &set.cell);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  set.cell.cy = metrics.tmHeight;
  if (text.empty()) return set;

  // Drawn as the controls draw it, black on white, into a picture with room all round for
  // glyphs that reach out of the cell.
  const int margin = metrics.tmHeight;
  const int width = set.cell.cx + 2 * margin;
  const int height = set.cell.cy + 2 * margin;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC picture_dc = CreateCompatibleDC(dc);
  const HGDIOBJ old_picture = SelectObject(picture_dc, picture);
  const HGDIOBJ old_font = SelectObject(picture_dc, GetCurrentObject(dc, OBJ_FONT));
  PatBlt(picture_dc, 0, 0, width, height, WHITENESS);
  SetTextColor(picture_dc, RGB(0, 0, 0));
  SetBkMode(picture_dc, TRANSPARENT);
  TextOutW(picture_dc, margin, margin, text.c_str(), length);
  GdiFlush();

  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  RECT ink = {width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!Inked(pixels[static_cast<size_t>(y) * width + x])) continue;
      ink.left = std::min<LONG>(ink.left, x);
      ink.top = std::min<LONG>(ink.top, y);
      ink.right = std::max<LONG>(ink.right, x + 1);
      ink.bottom = std::max<LONG>(ink.bottom, y + 1);
    }
  }
  if (ink.right > ink.left) {
    OffsetRect(&ink, -margin, -margin);
    set.ink = ink;
  }
  SelectObject(picture_dc, old_font);
  SelectObject(picture_dc, old_picture);
  DeleteDC(picture_dc);
  DeleteObject(picture);
  return set;
}

// True iff the ink of `set`, its cell at `origin`, lies inside `room`; `across` tells whether
// its width counts too.
bool InkInside(const SetText& set, POINT origin, const RECT& room, bool across) {
  if (IsRectEmpty(&set.ink)) return true;
  RECT ink = set.ink;
  OffsetRect(&ink, origin.x, origin.y);
  const bool down = ink.top >= room.top && ink.bottom <= room.bottom;
  return down && (!across || (ink.left >= room.left && ink.right <= room.right));
}

// The room a push button keeps for its caption: inside the look of the system when the button
// is drawn with one, else inside its raised edge; less the margins it keeps around its text.
RECT ButtonRoom(HWND button, HDC dc, UINT dots_per_inch) {
  RECT client;
  GetClientRect(button, &client);
  RECT room = client;
  if (const HTHEME theme = GetWindowTheme(button)) {
    GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, PBS_NORMAL, &client, &room);
  } else {
    InflateRect(&room, -GetSystemMetricsForDpi(SM_CXEDGE, dots_per_inch),
                -GetSystemMetricsForDpi(SM_CYEDGE, dots_per_inch));
  }
  RECT margin = {0, 0, 0, 0};
  if (SendMessageW(button, BCM_GETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&margin))) {
    room.left += margin.left;
    room.top += margin.top;
    room.right -= margin.right;
    room.bottom -= margin.bottom;
  }
  return room;
}

// The line of a text box in `font`: from the top of the formatting rectangle that the box
// gives that font down to the bottom of its inside.
RECT TextBoxRoom(HWND box, HFONT font) {
  const WPARAM own_font = static_cast<WPARAM>(SendMessageW(box, WM_GETFONT, 0, 0));
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  RECT client;
  GetClientRect(box, &client);
  RECT line = client;
  SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&line));
  SendMessageW(box, WM_SETFONT, own_font, FALSE);
  return {line.left, std::max(line.top, client.top), line.right, client.bottom};
}

bool CaptionFits(const PlacedControl& placed, HDC dc, HFONT font, UINT dots_per_inch) {
  switch (placed.kind) {
    case ControlKind::kLabel: {
      // A label breaks a line that is wider than it is; its text starts at the top.
      RECT room;
      GetClientRect(placed.control, &room);
      const SetText set = Set(dc, CaptionOf(placed.control));
      const bool centred =
          (GetWindowLongPtrW(placed.control, GWL_STYLE) & SS_TYPEMASK) == SS_CENTER;
      const LONG x = centred ? (room.right - set.cell.cx) / 2 : 0;
      return set.cell.cx <= room.right && InkInside(set, {x, 0}, room, true);
    }
    case ControlKind::kButton: {
      // A push button centres its caption both ways.
      const RECT room = ButtonRoom(placed.control, dc, dots_per_inch);
      const SetText set = Set(dc, CaptionOf(placed.control));
      const POINT origin = {room.left + (room.right - room.left - set.cell.cx) / 2,
                            room.top + (room.bottom - room.top - set.cell.cy) / 2};
      return InkInside(set, origin, room, true);
    }
    case ControlKind::kTextBox: {
      // A text box starts its line at the top of its formatting rectangle.
      const RECT room = TextBoxRoom(placed.control, font);
      return InkInside(Set(dc, kTallAndDeepText), {room.left, room.top}, room, false);
    }
  }
  return true;
}

LOGFONTW MessageFont(UINT dots_per_inch) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                  dots_per_inch)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  return metrics.lfMessageFont;
}

}  // namespace

int CharacterHeight(int points, UINT dots_per_inch) {
  constexpr int kPointsPerInch = 72;
  return -((points * static_cast<int>(dots_per_inch) + kPointsPerInch - 1) / kPointsPerInch);
}

bool CaptionsFit(const std::vector<PlacedControl>& controls, HFONT font, UINT dots_per_inch) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  const bool fit = std::all_of(controls.begin(), controls.end(), [&](const PlacedControl& placed) {
    return CaptionFits(placed, dc, font, dots_per_inch);
  });
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return fit;
}

HFONT FittingFont(const std::vector<PlacedControl>& controls, UINT dots_per_inch) {
  LOGFONTW font = MessageFont(dots_per_inch);
  // lfHeight is negative: the character height in pixels; one pixel smaller is one more. A
  // positive one is a cell height, taken here as the character's.
  const LONG smallest = CharacterHeight(kSmallestPointSize, dots_per_inch);
  font.lfHeight = std::min<LONG>(-std::abs(font.lfHeight), smallest);
  for (;;) {
    const HFONT made = CreateFontIndirectW(&font);
    if (font.lfHeight >= smallest || CaptionsFit(controls, made, dots_per_inch)) return made;
    DeleteObject(made);
    ++font.lfHeight;
  }
}

}  // namespace orvandex
