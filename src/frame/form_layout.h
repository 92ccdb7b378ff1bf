// The layout of the window Form1: its caption, its client size and the ten controls with their
// names, captions and places in twips, as one table that every window toolkit builds from, and
// the keyboard focus order. The texts of the status label are named here too.
#pragma once

#include <array>
#include <string_view>

#include "frame/twips.h"

namespace orvandex {

enum class ControlId {
  kLabel1,
  kCommand1,
  kText1,
  kLabel2,
  kLabel4,
  kCommand2,
  kLabel5,
  kCommand3,
  kText2,
  kLabel3,
};

enum class ControlKind { kLabel, kButton, kTextBox };

// How a control is drawn beyond its kind: the status label is centred on the colours of an
// active window's caption.
enum class ControlStyle { kPlain, kStatus };

struct ControlLayout {
  ControlId id;
  const char* name;  // the control's name: "Label1", "Command1", ...
  ControlKind kind;
  ControlStyle style;
  // The initial caption or text. Text1 has none here: it starts with the default root folder.
  std::u16string_view caption;
  TwipsRect place;  // in the client area
};

inline constexpr const char* kFormName = "Form1";
inline constexpr std::u16string_view kFormCaption = u"Orvandex";
inline constexpr int kClientWidthTwips = 6030;
inline constexpr int kClientHeightTwips = 1635;

inline constexpr std::u16string_view kStatusIdle = u"Redy";
inline constexpr std::u16string_view kStatusRunning = u"Wait...";

inline constexpr int kControlCount = 10;

// In creation order; the character-code probe (Text2, Label3) lies below the client area and is
// never seen.
inline constexpr std::array<ControlLayout, kControlCount> kFormControls = {{
    {ControlId::kLabel1,
     "Label1",
     ControlKind::kLabel,
     ControlStyle::kPlain,
     u"Index File Folder %",
     {120, 120, 5775, 255}},
    {ControlId::kCommand1,
     "Command1",
     ControlKind::kButton,
     ControlStyle::kPlain,
     u"Select",
     {120, 360, 1455, 255}},
    {ControlId::kText1,
     "Text1",
     ControlKind::kTextBox,
     ControlStyle::kPlain,
     u"",
     {1680, 360, 4215, 285}},
    {ControlId::kLabel2,
     "Label2",
     ControlKind::kLabel,
     ControlStyle::kPlain,
     u"Files Folder must be %\\files",
     {120, 720, 5775, 255}},
    {ControlId::kLabel4,
     "Label4",
     ControlKind::kLabel,
     ControlStyle::kPlain,
     u"Index Files Folder must be %\\indexes",
     {120, 960, 5775, 255}},
    {ControlId::kCommand2,
     "Command2",
     ControlKind::kButton,
     ControlStyle::kPlain,
     u"Make Indexes",
     {120, 1320, 1455, 255}},
    {ControlId::kLabel5,
     "Label5",
     ControlKind::kLabel,
     ControlStyle::kStatus,
     kStatusIdle,
     {2400, 1320, 1215, 255}},
    {ControlId::kCommand3,
     "Command3",
     ControlKind::kButton,
     ControlStyle::kPlain,
     u"Make search file",
     {4440, 1320, 1455, 255}},
    {ControlId::kText2,
     "Text2",
     ControlKind::kTextBox,
     ControlStyle::kPlain,
     u"\"",
     {240, 5400, 375, 285}},
    {ControlId::kLabel3,
     "Label3",
     ControlKind::kLabel,
     ControlStyle::kPlain,
     u"34",
     {720, 5400, 375, 255}},
}};

// The keyboard focus order; the window opens with the focus on the first of them.
inline constexpr std::array<ControlId, 5> kTabOrder = {ControlId::kCommand1, ControlId::kText1,
                                                       ControlId::kCommand2, ControlId::kText2,
                                                       ControlId::kCommand3};

// The layout of one control.
constexpr const ControlLayout& LayoutOf(ControlId id) {
  return kFormControls[static_cast<size_t>(id)];
}

namespace form_layout_checks {
constexpr bool EachControlStandsAtItsId() {
  for (size_t i = 0; i < kFormControls.size(); ++i) {
    if (static_cast<size_t>(kFormControls[i].id) != i) return false;
  }
  return true;
}
static_assert(EachControlStandsAtItsId(), "LayoutOf() finds a control by its place in the table");
static_assert(LayoutOf(ControlId::kText2).place.top >= kClientHeightTwips &&
                  LayoutOf(ControlId::kLabel3).place.top >= kClientHeightTwips,
              "the character-code probe lies below the client area");
}  // namespace form_layout_checks

}  // namespace orvandex
