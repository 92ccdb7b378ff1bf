// QualityKind: which list a film's quality code puts it on: the sought films ("0"), the films
// without translation ("1"), or neither (the film is in the collection).
#pragma once

#include <string_view>

#include "platform/collator.h"

namespace orvandex {

enum class QualityKind : unsigned char { kInCollection, kSought, kUntranslated };

// The codes are compared by text comparison, so any code that equals "0" or "1" counts.
QualityKind QualityKindOf(std::u16string_view code, const Collator& collator);

}  // namespace orvandex
