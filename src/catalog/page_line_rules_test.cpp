/*
 * Checks the line rules as a table: one parameterised test runs a row's rule on a row's line and
 * compares the field it cuts out, or its refusal, with the row's expectation. The rows sit mostly
 * at the edges of the rules: one character below the shortest line, exactly at it, an empty field,
 * a start or colour in another letter case or at another place. Lines come from the page helpers
 * where the usual markup serves, and are spelled out where a length or a position must be exact. A
 * separate test covers the replacement of quotes, which the rules themselves leave in the field.
 */
#include "catalog/page_line_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/codec.h"
#include "test_support/film_page.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::GenreLine;
using test_support::QualityLine;
using test_support::SecondTitleLine;
using test_support::TitleLine;

// Made on the first call and kept until the program ends, so the reference stays good for every
// row.
const Collator& Root() {
  static const std::unique_ptr<Collator> collator = Collator::ForLocale("");
  return *collator;
}

using Rule = std::optional<std::u16string_view> (*)(const PageLine&, const Collator&);

// The name becomes part of the test's name, so it must be unique among the rows and hold only
// letters, digits and underscores, as gtest demands.
struct RuleCase {
  const char* name;
  Rule rule;
  // Owns its characters: some rows join their line at run time, and a view of that temporary would
  // dangle by the time the test runs.
  std::u16string line;
  // No value means that the rule refuses the line; an empty string means that it accepts the line
  // and finds nothing in it. A second-title line of 46 characters gives the first, one of 47 the
  // second.
  std::optional<std::u16string> expected;
};

// Test names say the case; gtest prints the name instead of the bytes of the case.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Filler that sets exact lengths: 25 characters put the colour at index 25, and 25 + 7 + 21 makes
// a line of 53.
std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

class PageLineRuleTest : public ::testing::TestWithParam<RuleCase> {};

// For the title "ЯБ" the line has 47 characters, so the rule takes 47 - 34 - 11 = 2 of them from
// index 34.
TEST_P(PageLineRuleTest, TakesTheFieldAtItsPositions) {
  const RuleCase& c = GetParam();
  // Kept whole because the title and director rules assert it. It must also outlive the result,
  // which is a view and not a copy.
  const PageLine line = PageLine::Whole(c.line);
  std::optional<std::u16string_view> got = c.rule(line, Root());
  // Ends the test on a mismatch, since going on could dereference an expectation that holds no
  // value.
  ASSERT_EQ(got.has_value(), c.expected.has_value()) << Utf8(c.line);
  if (got) {
    EXPECT_EQ(Utf8(*got), Utf8(*c.expected)) << Utf8(c.line);
  }
}

// A title line is 45 characters plus the title: 25 before the colour, 2 after it, 11 at the end.
INSTANTIATE_TEST_SUITE_P(
    Rules, PageLineRuleTest,
    ::testing::Values(
        RuleCase{"title_of_46_characters_is_no_title", &TitleOfLine, TitleLine(u"Я"), std::nullopt},
        RuleCase{"title_of_47_characters_has_two", &TitleOfLine, TitleLine(u"ЯБ"), u"ЯБ"},
        RuleCase{"title_lower_case_colour", &TitleOfLine,
                 u"<p><font size=\"4\" color=\"#0000ff\">СОЛЯРИС</font></p>", u"СОЛЯРИС"},
        RuleCase{"title_colour_elsewhere", &TitleOfLine,
                 u"<p><font color=\"#0000FF\" size=\"4\">СОЛЯРИС</font></p>", std::nullopt},
        RuleCase{"title_keeps_quotes_in_the_rule", &TitleOfLine, TitleLine(u"\"А\" и \"Б\""),
                 u"\"А\" и \"Б\""},
        RuleCase{"title_cut_keeps_any_end", &TitleOfLine,
                 u"<p><font size=\"4\" color=\"#0000FF\">ABCDEFGHIJKLMNOPQ", u"ABCDEF"},
        RuleCase{"second_title_of_54_characters_is_empty", &SecondTitleOfLine, SecondTitleLine(u""),
                 u""},
        RuleCase{"second_title_of_55_characters_has_one", &SecondTitleOfLine, SecondTitleLine(u"Z"),
                 u"Z"},
        RuleCase{"second_title_of_47_characters_is_empty", &SecondTitleOfLine,
                 Repeat(u'x', 25) + u"#008000" + Repeat(u'y', 15), u""},
        RuleCase{"second_title_of_53_characters_is_empty", &SecondTitleOfLine,
                 Repeat(u'x', 25) + u"#008000" + Repeat(u'y', 21), u""},
        RuleCase{"second_title_of_46_characters_is_none", &SecondTitleOfLine,
                 Repeat(u'x', 25) + u"#008000" + Repeat(u'y', 14), std::nullopt},
        RuleCase{"second_title_is_no_title", &TitleOfLine, SecondTitleLine(u"Solaris"),
                 std::nullopt},
        RuleCase{"quality_code_is_eighth_from_end", &QualityOfLine, QualityLine(u"0"), u"0"},
        RuleCase{"quality_lower_case_start", &QualityOfLine,
                 u"<P>тех.кач.: <font color=\"#800000\">1</font>", u"1"},
        RuleCase{"quality_of_18_characters_is_none", &QualityOfLine, u"<p>Тех.кач.:123456",
                 std::nullopt},
        RuleCase{"quality_of_19_characters_takes_position_12", &QualityOfLine,
                 u"<p>Тех.кач.:1234567", u":"},
        RuleCase{"quality_start_misplaced", &QualityOfLine,
                 u" <p>Тех.кач.: <font color=\"#800000\">1</font>", std::nullopt},
        RuleCase{"director", &DirectorOfLine, DirectorLine(u"Андрей Тарковский"),
                 u"Андрей Тарковский"},
        RuleCase{"director_of_34_characters_is_empty", &DirectorOfLine, DirectorLine(u""), u""},
        RuleCase{"director_of_33_characters_is_none", &DirectorOfLine,
                 u"<p><strong>Режиссер:</strong>1234", std::nullopt},
        RuleCase{"director_lower_case_start", &DirectorOfLine,
                 u"<P><STRONG>режиссер:</STRONG> Иван Пырьев</p>", u"Иван Пырьев"},
        RuleCase{"genre_to_first_comma", &GenreOfLine, GenreLine(u"Драма"), u"Драма"},
        RuleCase{"genre_two_commas_first_wins", &GenreOfLine,
                 u"<p><font size=\"1\">Драма, Комедия, 1999</font></p>", u"Драма"},
        RuleCase{"genre_comma_at_19_is_empty", &GenreOfLine,
                 u"<p><font size=\"1\">, США, 1999</font></p>", u""},
        RuleCase{"genre_without_comma_ends_at_tag", &GenreOfLine,
                 u"<p><font size=\"1\">Мелодрама</font></p>", u"Мелодрама"},
        RuleCase{"genre_without_comma_or_tag_runs_to_end", &GenreOfLine,
                 u"<p><font size=\"1\">Фильм-катастрофа", u"Фильм-катастрофа"},
        RuleCase{"genre_of_24_characters_is_none", &GenreOfLine, u"<p><font size=\"1\">Драма,",
                 std::nullopt},
        RuleCase{"genre_other_font_size_is_none", &GenreOfLine,
                 u"<p><font size=\"2\">Драма, США</font></p>", std::nullopt}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// Quotes stand at both ends of the text as well as inside it, so a loop that missed the first or
// last character would fail. Comparing the whole text also shows that the other characters and the
// length stay.
TEST(QuotesToApostrophesTest, ReplacesEveryQuoteAndKeepsTheLength) {
  std::u16string title = u"\"Мимино\" и \"Кин-дза-дза\"";
  QuotesToApostrophes(title);
  EXPECT_EQ(Utf8(title), "'Мимино' и 'Кин-дза-дза'");
}

}  // namespace
}  // namespace orvandex
