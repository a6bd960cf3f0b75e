// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Mixtrel developers

// The find box's text form: folding of case and accents, and the words of a query.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/FindText.h"

namespace {

struct Fold {
  std::string text;
  std::string folded;
};

class FoldTable : public ::testing::TestWithParam<Fold> {};

TEST_P(FoldTable, FoldsCaseAndAccents) { EXPECT_EQ(foldedForFind(GetParam().text), GetParam().folded); }

INSTANTIATE_TEST_SUITE_P(
    Texts, FoldTable,
    ::testing::Values(Fold{"Motörhead", "motorhead"}, Fold{"BEYONCÉ", "beyonce"}, Fold{"Sigur Rós", "sigur ros"},
                      Fold{"Die Ärzte", "die arzte"}, Fold{"Straße", "strasse"}, Fold{"Ærø", "aero"},
                      Fold{"Œuvre", "oeuvre"}, Fold{"Łódź", "lodz"}, Fold{"Dvořák", "dvorak"},
                      Fold{"Björk Guðmundsdóttir", "bjork gudmundsdottir"}, Fold{"Þór", "thor"},
                      Fold{"Cafe\xcc\x81", "cafe"},                 // a decomposed accent
                      Fold{"ПРИВЕТ", "привет"}, Fold{"ΑΒΓ", "αβγ"},  // Cyrillic, Greek
                      Fold{"Don\xe2\x80\x99t", "don't"}, Fold{"a\tb\x01" "c", "a b c"},
                      Fold{"2 × 3", "2 × 3"}, Fold{"\xff\xfe", "\xff\xfe"},  // kept as they are
                      Fold{"", ""}));

TEST(FindWords, SplitsTheFoldedQueryAtBlanks) {
  EXPECT_EQ(findWords("  Sigur   RÓS "), (std::vector<std::string>{"sigur", "ros"}));
  EXPECT_EQ(findWords("\t"), std::vector<std::string>{});
  EXPECT_EQ(findWords("AC/DC 1980"), (std::vector<std::string>{"ac/dc", "1980"}));
}

}  // namespace
