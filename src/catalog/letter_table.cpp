#include "catalog/letter_table.h"

namespace orvandex {

namespace {

struct FixedLetterRow {
  const char16_t* page_file;
  const char16_t* letter_label;
};

// Rows 0 to 29: the symbol page first, then the Russian alphabet without Ё, Ъ, Ы and Ь. The
// numbers in the names are the site's own (10 and 25 twice, no 26).
constexpr FixedLetterRow kLetterRows[LetterTable::kLetterPageCount + 1] = {
    {u"0_01_symb.html", u"0-9,A-Z,символ"},
    {u"0_02_a.html", u"А"},
    {u"0_03_b.html", u"Б"},
    {u"0_04_v.html", u"В"},
    {u"0_05_g.html", u"Г"},
    {u"0_06_d.html", u"Д"},
    {u"0_07_e.html", u"Е"},
    {u"0_08_zh.html", u"Ж"},
    {u"0_09_z.html", u"З"},
    {u"0_10_i.html", u"И"},
    {u"0_10_iy.html", u"Й"},
    {u"0_11_k.html", u"К"},
    {u"0_12_l.html", u"Л"},
    {u"0_13_m.html", u"М"},
    {u"0_14_n.html", u"Н"},
    {u"0_15_o.html", u"О"},
    {u"0_16_p.html", u"П"},
    {u"0_17_r.html", u"Р"},
    {u"0_18_s.html", u"С"},
    {u"0_19_t.html", u"Т"},
    {u"0_20_u.html", u"У"},
    {u"0_21_f.html", u"Ф"},
    {u"0_22_h.html", u"Х"},
    {u"0_23_tc.html", u"Ц"},
    {u"0_24_ch.html", u"Ч"},
    {u"0_25_sh.html", u"Ш"},
    {u"0_25_shch.html", u"Щ"},
    {u"0_27_ye.html", u"Э"},
    {u"0_28_yu.html", u"Ю"},
    {u"0_29_ya.html", u"Я"},
};

}  // namespace

void InitLetterTable(LetterTable& table) {
  for (int r = 0; r <= LetterTable::kLetterPageCount; ++r) {
    table.rows[r].page_file = kLetterRows[r].page_file;
    table.rows[r].letter_label = kLetterRows[r].letter_label;
  }
}

}  // namespace orvandex
