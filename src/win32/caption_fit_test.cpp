// Whether a caption fits, on controls made for the test in the system's message font: roomy
// controls hold their captions, and a control that would cut a caption, or a label that would
// break its line, does not.
#include "win32/caption_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandex {
namespace {

constexpr UINT kDpi = 96;

TEST(CaptionFitTest, CaptionFitsUnlessTheControlWouldCutIt) {
  struct Case {
    ControlKind kind;
    const wchar_t* caption;
    int width, height;  // pixels
    bool fits;
  };
  const Case cases[] = {
      {ControlKind::kLabel, L"Index Files Folder must be %\\indexes", 385, 17, true},
      {ControlKind::kLabel, L"Index Files Folder must be %\\indexes", 60, 17, false},  // breaks
      {ControlKind::kLabel, L"Index Files Folder must be %\\indexes", 385, 6, false},
      {ControlKind::kButton, L"Select", 97, 17, true},
      {ControlKind::kButton, L"Make search file", 50, 17, false},
      {ControlKind::kButton, L"Select", 97, 10, false},
      {ControlKind::kTextBox, L"C:\\Users\\Åsa\\Dorvetta\\", 281, 19, true},
      {ControlKind::kTextBox, L"C:\\Users\\Åsa\\Dorvetta\\", 281, 12, false},
      // A text box scrolls a long text sideways.
      {ControlKind::kTextBox, L"C:\\Users\\Åsa\\Dorvetta\\", 30, 19, true},
  };
  const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 500, 100, nullptr, nullptr,
                                      nullptr, nullptr);
  const HFONT font = FittingFont({}, kDpi);  // the message font: no caption to fit
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const wchar_t* window_class = c.kind == ControlKind::kLabel    ? L"STATIC"
                                  : c.kind == ControlKind::kButton ? L"BUTTON"
                                                                   : L"EDIT";
    const DWORD style = c.kind == ControlKind::kButton    ? BS_PUSHBUTTON
                        : c.kind == ControlKind::kTextBox ? ES_AUTOHSCROLL
                                                          : SS_LEFT;
    const HWND control = CreateWindowExW(c.kind == ControlKind::kTextBox ? WS_EX_CLIENTEDGE : 0,
                                         window_class, c.caption, WS_CHILD | WS_VISIBLE | style, 0,
                                         0, c.width, c.height, parent, nullptr, nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(CaptionsFit({{control, c.kind}}, font, kDpi), c.fits);
    DestroyWindow(control);
  }
  DestroyWindow(parent);
  DeleteObject(font);
}

TEST(CaptionFitTest, SmallestFontIsEightPointsRoundedUpToWholePixels) {
  // 8/72 of an inch: 10.7 pixels at 96 dots per inch, 13.3 at 120, 16 at 144, 21.3 at 192.
  EXPECT_EQ(CharacterHeight(kSmallestPointSize, 96), -11);
  EXPECT_EQ(CharacterHeight(kSmallestPointSize, 120), -14);
  EXPECT_EQ(CharacterHeight(kSmallestPointSize, 144), -16);
  EXPECT_EQ(CharacterHeight(kSmallestPointSize, 192), -22);
}

}  // namespace
}  // namespace orvandex
