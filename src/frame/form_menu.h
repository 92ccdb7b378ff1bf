// The window's menu of commands: what its context menu (a right-click anywhere on the form or its
// labels, Shift+F10, the Menu key) and, on Windows, its system menu (Alt+Space) offer, with the
// captions and access keys ("&" before the key's letter) that both menus show. Nothing of it
// stands on the form itself.
#pragma once

#include <array>
#include <string_view>

namespace orvandex {

enum class MenuCommand { kMakeIndexes, kMakeSearchFile, kPublish };

struct MenuItem {
  MenuCommand command;
  std::u16string_view caption;  // with "&" before the access key
};

inline constexpr std::array<MenuItem, 3> kFormMenu = {{
    {MenuCommand::kMakeIndexes, u"Make &Indexes"},
    {MenuCommand::kMakeSearchFile, u"Make &search file"},
    {MenuCommand::kPublish, u"&Publish\u2026"},
}};

}  // namespace orvandex
