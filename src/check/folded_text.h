// Folded: a director or genre text as a reader takes it, for finding texts that the navigation
// keeps apart but that read as one name.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// Runs of blanks (ordinary and no-break) made one blank, the blanks at the ends dropped, "Ё"
// read as "Е", and every dash (hyphen, en dash, em dash, minus) made a hyphen.
std::u16string Folded(std::u16string_view text);

// Returns true iff Folded(text) == text, without making the folded text: most names are
// folded already.
bool IsFolded(std::u16string_view text);

}  // namespace orvandex
