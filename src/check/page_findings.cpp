#include "check/page_findings.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "catalog/page_line.h"
#include "catalog/page_line_rules.h"
#include "catalog/quality_kind.h"
#include "check/counted_text.h"
#include "check/findings.h"
#include "check/reserved_name.h"
#include "platform/codec.h"
#include "site/page_frame.h"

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

std::u16string LongLineDetail(const PageLineReader::LongLines& long_lines) {
  std::u16string detail = u"line " + Number(long_lines.first_number) + u" is " +
                          Number(long_lines.first_size) + u" bytes long, more than the " +
                          Number(PageLine::kLongestLine) +
                          u" a line of a film page may have: it is read past and gives no field";
  const size_t more = long_lines.count - 1;
  if (more > 0) {
    detail += u"; " + Counted(more, u"more line is", u"more lines are") + u" read past too";
  }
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

// One page's findings as they are made: the page's name, what its reading gave, the kind of
// each of its quality lines, and the list that the findings go to.
class PageFindings {
 public:
  PageFindings(const std::u16string& file, const PageFacts& facts, const Collator& collator,
               std::vector<Finding>& findings)
      : file_(file), facts_(facts), film_(facts.film), collator_(collator), findings_(findings) {
    for (const auto& quality : film_.quality_lines) {
      kinds_.push_back(QualityKindOf(quality.code, collator));
    }
    for (QualityKind kind : kinds_) {
      if (kind != QualityKind::kInCollection) listed_on_.insert(kind);
    }
  }

  // Each family of findings, in the order of FindingKind.
  void AddLineTooLong();
  void AddTitle();
  void AddQuality();
  void AddDirector();
  void AddGenre();
  void AddRepeatedFields();
  void AddSecondTitleDropped();
  void AddName();

 private:
  void Add(FindingKind kind, std::u16string detail) {
    findings_.push_back({file_, kind, std::move(detail)});
  }
  void AddRepeatedNames(const std::vector<std::u16string>& lines, std::u16string_view field);

  const std::u16string& file_;
  const PageFacts& facts_;
  const FilmPageFields& film_;
  const Collator& collator_;
  std::vector<Finding>& findings_;
  std::vector<QualityKind> kinds_;   // of film_.quality_lines, one by one
  std::set<QualityKind> listed_on_;  // the lists of sought and untranslated films that show it
};

void PageFindings::AddLineTooLong() {
  if (facts_.long_lines.count == 0) return;
  Add(FindingKind::kLineTooLong, LongLineDetail(facts_.long_lines));
}

// A page without a title line, or with a listed quality line before it: the film's link text on
// the sought or untranslated films page is empty. One finding for the first such quality line.
void PageFindings::AddTitle() {
  if (facts_.title_lines == 0) {
    std::u16string detail = u"no title line: the film is on no letter page";
    for (QualityKind kind : listed_on_) {
      detail +=
          u", and its line on " + std::u16string(ListPageOf(kind)) + u" has an empty link text";
    }
    Add(FindingKind::kNoTitle, detail);
    return;
  }
  for (size_t q = 0; q < film_.quality_lines.size(); ++q) {
    if (kinds_[q] == QualityKind::kInCollection || !film_.quality_lines[q].title.empty()) continue;
    Add(FindingKind::kQualityBeforeTitle,
        u"the quality line comes before the title line: its line on " +
            std::u16string(ListPageOf(kinds_[q])) + u" has an empty link text");
    return;
  }
}

void PageFindings::AddQuality() {
  if (film_.quality_lines.empty()) {
    Add(FindingKind::kNoQuality,
        u"no quality line: the film counts as one of the collection and is on neither "
        u"the sought nor the untranslated films page");
    return;
  }
  bool known = false;
  for (std::u16string_view code : kKnownQualityCodes) {
    known = known || collator_.Equal(film_.quality, code);
  }
  if (!known) {
    Add(FindingKind::kUnknownQuality, u"the quality code " + Quoted(film_.quality) +
                                          u" is none of " + std::u16string(kKnownQualityCodesText) +
                                          u": the film counts as one of the collection");
  }
}

void PageFindings::AddDirector() {
  if (film_.director_lines.empty()) {
    Add(FindingKind::kNoDirector, u"no director line: the film is on no director page");
  } else if (std::find(film_.director_lines.begin(), film_.director_lines.end(), kDash) !=
             film_.director_lines.end()) {
    Add(FindingKind::kEmptyDirector,
        u"the director line gives \"-\": the film is listed under the director \"-\"");
  }
}

void PageFindings::AddGenre() {
  if (film_.genre_lines.empty()) {
    Add(FindingKind::kNoGenre, u"no genre line: the film is on no genre page");
    return;
  }
  for (const std::u16string& genre : facts_.genres_without_comma) {
    // Positions count from 1.
    Add(FindingKind::kGenreWithoutComma, u"the genre line has no comma from position " +
                                             Number(kGenreTextIndex + 1) +
                                             u" on: the genre is taken as " + Quoted(genre));
  }
  if (std::find(film_.genre_lines.begin(), film_.genre_lines.end(), kDash) !=
      film_.genre_lines.end()) {
    Add(FindingKind::kEmptyGenre,
        u"the genre line gives \"-\": the film is listed under the genre \"-\"");
  }
}

// Title, quality, director and genre lines that come more than once.
void PageFindings::AddRepeatedFields() {
  if (facts_.title_lines > 1) {
    Add(FindingKind::kRepeatedField, Number(static_cast<size_t>(facts_.title_lines)) +
                                         u" title lines: the last one gives the title " +
                                         Quoted(film_.title) +
                                         u", which replaces the titles before it");
  }
  if (film_.quality_lines.size() > 1) {
    const size_t listings =
        static_cast<size_t>(std::count_if(kinds_.begin(), kinds_.end(), [](QualityKind k) {
          return k != QualityKind::kInCollection;
        }));
    std::u16string detail = Number(film_.quality_lines.size()) + u" quality lines: ";
    if (listings > 1) {
      detail += u"the film is listed " + Number(listings) +
                u" times on the sought and untranslated films pages";
    } else {
      detail += u"the code of the last one, " + Quoted(film_.quality) + u", counts";
    }
    Add(FindingKind::kRepeatedField, detail);
  }
  AddRepeatedNames(film_.director_lines, u"director");
  AddRepeatedNames(film_.genre_lines, u"genre");
}

void PageFindings::AddRepeatedNames(const std::vector<std::u16string>& lines,
                                    std::u16string_view field) {
  if (lines.size() < 2) return;
  std::u16string texts;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) texts += k + 1 == lines.size() ? u" and " : u", ";
    texts += Quoted(lines[k]);
  }
  Add(FindingKind::kRepeatedField,
      Number(lines.size()) + u" " + std::u16string(field) + u" lines: " + texts +
          u" all go into the " + std::u16string(field) + u" list, and the film is listed under " +
          Quoted(lines.back()) + u" only");
}

// Only a listed film's second title goes into search.txt.
void PageFindings::AddSecondTitleDropped() {
  if (listed_on_.empty()) return;
  for (const auto& dropped : facts_.dropped_second_titles) {
    Add(FindingKind::kSecondTitleDropped,
        u"the second-title line holds " + Quoted(dropped.text) + u" but is " +
            Number(dropped.line_length) + u" characters long, and a second title needs " +
            Number(kShortestSecondTitleLine) + u": search.txt lists an empty second title");
  }
}

// The page's name as the links write it and as Windows takes it.
void PageFindings::AddName() {
  // A byte that is no UTF-8 is no character: the links escape it.
  const bool outside_code_page = std::any_of(file_.begin(), file_.end(), [](char16_t c) {
    return !Cp1251Code(c).has_value() && !StrayByteOf(c).has_value();
  });
  if (outside_code_page) {
    Add(FindingKind::kNameOutsideCodePage,
        u"the name has characters outside Windows-1251: the pages write it as " +
            Quoted(NameInCodePage(file_)));
  }
  const std::u16string link = FilmLinkTarget(file_);
  if (link != file_) {
    Add(FindingKind::kNameEscaped, u"the links to the page write its name as " + Quoted(link));
  }
  if (const ReservedName reserved = ReservedOnWindows(file_); reserved != ReservedName::kNone) {
    Add(FindingKind::kReservedName, ReservedNameDetail(file_, reserved));
  }
}

}  // namespace

void AddPageFindings(const std::u16string& file, const PageFacts& facts, const Collator& collator,
                     std::vector<Finding>& findings) {
  PageFindings page(file, facts, collator, findings);
  page.AddLineTooLong();
  page.AddTitle();
  page.AddQuality();
  page.AddDirector();
  page.AddGenre();
  page.AddRepeatedFields();
  page.AddSecondTitleDropped();
  page.AddName();
}

}  // namespace orvandex
