#include "check/page_findings.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "catalog/page_line.h"
#include "catalog/page_line_rules.h"
#include "catalog/quality_kind.h"
#include "check/findings.h"
#include "check/reserved_name.h"
#include "platform/codec.h"
#include "site/page_frame.h"
#include "site/page_text.h"

namespace orvandex {

namespace {

// The codes of the quality line besides "0" and "1": the media that the home page's legend
// names (DVD, compact discs, Xvid on DVD, SVHS, VHS). The legend writes the compact discs' code
// as the Cyrillic "С"; the Latin "C" looks the same and is taken too.
constexpr std::u16string_view kKnownQualityCodes[] = {u"0", u"1", u"D", u"С",
                                                      u"C", u"X", u"S", u"B"};
constexpr std::u16string_view kKnownQualityCodesText = u"0, 1, D, C, X, S, B";

// What the director or genre rule gives for an empty text.
constexpr std::u16string_view kDash = u"-";

std::u16string_view ListPageOf(QualityKind kind) {
  return kind == QualityKind::kSought ? u"the sought films page" : u"the untranslated films page";
}

std::u16string Number(size_t n) { return DecimalText(static_cast<long long>(n)); }

std::u16string LongLineDetail(const PageLineReader::LongLines& long_lines) {
  std::u16string detail = u"line " + Number(long_lines.first_number) + u" is " +
                          Number(long_lines.first_size) + u" bytes long, more than the " +
                          Number(PageLine::kLongestLine) +
                          u" a line of a film page may have: it is read past and gives no field";
  const size_t more = long_lines.count - 1;
  if (more == 1) detail += u"; 1 more line is read past too";
  if (more > 1) detail += u"; " + Number(more) + u" more lines are read past too";
  return detail;
}

// The name as the pages write it in the links' code page: a byte that is no UTF-8 as its escape,
// a character outside the code page as a reference.
std::u16string NameInCodePage(std::u16string_view file) {
  std::u16string name;
  for (char16_t c : file) {
    if (StrayByteOf(c)) {
      name += FilmLinkTarget(std::u16string_view(&c, 1));
    } else {
      name += c;
    }
  }
  return DecodeCp1251(EncodeCp1251(name));
}

std::u16string ReservedNameDetail(std::u16string_view file, ReservedName reserved) {
  constexpr std::u16string_view kCannotOpen =
      u": most Windows programs cannot open or copy the page";
  switch (reserved) {
    case ReservedName::kDeviceName:
      return u"the part before the first dot, " + Quoted(BeforeFirstDot(file)) +
             u", is the name of a device on Windows" + std::u16string(kCannotOpen);
    case ReservedName::kFinalDot:
      return u"the name ends in a dot, which Windows drops" + std::u16string(kCannotOpen);
    case ReservedName::kFinalBlank:
      return u"the name ends in a blank, which Windows drops" + std::u16string(kCannotOpen);
    case ReservedName::kNone: break;
  }
  return u"";
}

}  // namespace

void AddPageFindings(const std::u16string& file, const PageFacts& facts, const Collator& collator,
                     std::vector<Finding>& findings) {
  const auto add = [&](FindingKind kind, std::u16string detail) {
    findings.push_back({file, kind, std::move(detail)});
  };
  const FilmPageFields& film = facts.film;
  if (facts.long_lines.count > 0) add(FindingKind::kLineTooLong, LongLineDetail(facts.long_lines));

  std::vector<QualityKind> kinds;
  for (const auto& quality : film.quality_lines)
    kinds.push_back(QualityKindOf(quality.code, collator));
  std::set<QualityKind> listed_on;
  for (QualityKind kind : kinds) {
    if (kind != QualityKind::kInCollection) listed_on.insert(kind);
  }

  if (facts.title_lines == 0) {
    std::u16string detail = u"no title line: the film is on no letter page";
    for (QualityKind kind : listed_on) {
      detail +=
          u", and its line on " + std::u16string(ListPageOf(kind)) + u" has an empty link text";
    }
    add(FindingKind::kNoTitle, detail);
  } else {
    for (size_t q = 0; q < film.quality_lines.size(); ++q) {
      if (kinds[q] == QualityKind::kInCollection || !film.quality_lines[q].title.empty()) continue;
      add(FindingKind::kQualityBeforeTitle,
          u"the quality line comes before the title line: its line on " +
              std::u16string(ListPageOf(kinds[q])) + u" has an empty link text");
      break;
    }
  }

  if (film.quality_lines.empty()) {
    add(FindingKind::kNoQuality,
        u"no quality line: the film counts as one of the collection and is on neither "
        u"the sought nor the untranslated films page");
  } else {
    bool known = false;
    for (std::u16string_view code : kKnownQualityCodes)
      known = known || collator.Equal(film.quality, code);
    if (!known) {
      add(FindingKind::kUnknownQuality, u"the quality code " + Quoted(film.quality) +
                                            u" is none of " +
                                            std::u16string(kKnownQualityCodesText) +
                                            u": the film counts as one of the collection");
    }
  }

  if (film.director_lines.empty()) {
    add(FindingKind::kNoDirector, u"no director line: the film is on no director page");
  } else if (std::any_of(film.director_lines.begin(), film.director_lines.end(),
                         [](const std::u16string& d) { return d == kDash; })) {
    add(FindingKind::kEmptyDirector,
        u"the director line gives \"-\": the film is listed under the director \"-\"");
  }

  if (film.genre_lines.empty()) {
    add(FindingKind::kNoGenre, u"no genre line: the film is on no genre page");
  } else {
    for (const std::u16string& genre : facts.genres_without_comma) {
      add(FindingKind::kGenreWithoutComma,
          u"the genre line has no comma from position 19 on: the genre is taken as " +
              Quoted(genre));
    }
    if (std::any_of(film.genre_lines.begin(), film.genre_lines.end(),
                    [](const std::u16string& g) { return g == kDash; })) {
      add(FindingKind::kEmptyGenre,
          u"the genre line gives \"-\": the film is listed under the genre \"-\"");
    }
  }

  if (facts.title_lines > 1) {
    add(FindingKind::kRepeatedField, DecimalText(static_cast<long long>(facts.title_lines)) +
                                         u" title lines: the last one gives the title " +
                                         Quoted(film.title) +
                                         u", which replaces the titles before it");
  }
  if (film.quality_lines.size() > 1) {
    const size_t listings = static_cast<size_t>(std::count_if(
        kinds.begin(), kinds.end(), [](QualityKind k) { return k != QualityKind::kInCollection; }));
    std::u16string detail =
        DecimalText(static_cast<long long>(film.quality_lines.size())) + u" quality lines: ";
    if (listings > 1) {
      detail += u"the film is listed " + DecimalText(static_cast<long long>(listings)) +
                u" times on the sought and untranslated films pages";
    } else {
      detail += u"the code of the last one, " + Quoted(film.quality) + u", counts";
    }
    add(FindingKind::kRepeatedField, detail);
  }
  const auto repeated_names = [&](const std::vector<std::u16string>& lines,
                                  std::u16string_view field) {
    if (lines.size() < 2) return;
    std::u16string texts;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (k > 0) texts += k + 1 == lines.size() ? u" and " : u", ";
      texts += Quoted(lines[k]);
    }
    add(FindingKind::kRepeatedField,
        DecimalText(static_cast<long long>(lines.size())) + u" " + std::u16string(field) +
            u" lines: " + texts + u" all go into the " + std::u16string(field) +
            u" list, and the film is listed under " + Quoted(lines.back()) + u" only");
  };
  repeated_names(film.director_lines, u"director");
  repeated_names(film.genre_lines, u"genre");

  if (!listed_on.empty()) {
    for (const auto& dropped : facts.dropped_second_titles) {
      add(FindingKind::kSecondTitleDropped,
          u"the second-title line holds " + Quoted(dropped.text) + u" but is " +
              DecimalText(static_cast<long long>(dropped.line_length)) +
              u" characters long, and a second title needs " +
              DecimalText(static_cast<long long>(kShortestSecondTitleLine)) +
              u": search.txt lists an empty second title");
    }
  }

  // A byte that is no UTF-8 is no character: the links escape it.
  const bool outside_code_page = std::any_of(file.begin(), file.end(), [](char16_t c) {
    return !Cp1251Code(c).has_value() && !StrayByteOf(c).has_value();
  });
  if (outside_code_page) {
    add(FindingKind::kNameOutsideCodePage,
        u"the name has characters outside Windows-1251: the pages write it as " +
            Quoted(NameInCodePage(file)));
  }
  const std::u16string link = FilmLinkTarget(file);
  if (link != file) {
    add(FindingKind::kNameEscaped, u"the links to the page write its name as " + Quoted(link));
  }
  if (const ReservedName reserved = ReservedOnWindows(file); reserved != ReservedName::kNone) {
    add(FindingKind::kReservedName, ReservedNameDetail(file, reserved));
  }
}

}  // namespace orvandex
