#include "fake_services.h"
#include "reference.h"
#include "repeats.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct ReportCase {
    const char* name;
    std::u32string_view text;
    std::size_t n;
    std::u32string_view report;
};

const ReportCase reportCases[] = {
    {"ThreeOccurrences", U"ABCXABCYABC", 3, U"ABC - 1 - 5 - 9  ;  "},
    {"SingleCharacters", U"ABAB", 1, U"A - 1 - 3  ;  B - 2 - 4  ;  "},
    {"OverlappingOccurrences", U"AAAA", 2, U"AA - 1 - 2 - 3  ;  "},
    {"NoRepeats", U"ABCD", 2, U""},
    {"EmptyText", U"", 1, U""},
    {"NEqualToLength", U"ABAB", 4, U""},
    {"NLargerThanText", U"AB", 3, U""},
    {"NZero", U"AAAA", 0, U""},
    {"CaseSensitive", U"abAB", 1, U""},
    {"RepeatAtTheVeryEnd", U"XYZABCQAB", 2, U"AB - 4 - 8  ;  "},
    {"OrderOfFirstOccurrence", U"BAAB", 1, U"B - 1 - 4  ;  A - 2 - 3  ;  "},
    {"LineBreakCountsAsTwo", U"AB\r\nAB", 2, U"AB - 1 - 5  ;  "},
    {"LineBreakIsItselfASequence", U"A\r\nB\r\n", 2, U"\r\n - 2 - 5  ;  "},
    {"DiacriticsAreOneCharacterEach", U"ščšč", 2, U"šč - 1 - 3  ;  "},
    {"EmojiIsOneCharacter", U"\U0001F600x\U0001F600x", 2, U"\U0001F600x - 1 - 3  ;  "},
    {"SpacesCount", U"A  A  ", 2, U"A  - 1 - 4  ;     - 2 - 5  ;  "},
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatOfFindRepeats : public testing::TestWithParam<ReportCase> {};

TEST_P(FormatOfFindRepeats, GivesTheReport) {
    const ReportCase& c = GetParam();
    EXPECT_EQ(utf8(formatRepeats(findRepeats(c.text, c.n))), utf8(c.report));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatOfFindRepeats, testing::ValuesIn(reportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindRepeats, NoLimitOnPositionsOrEntries) {
    // 40,000 times the same letter: one entry, every position, far past 16-bit counters.
    const std::u32string same(40'000, U'Q');
    const RepeatTable one = findRepeats(same, 1);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].count(), 40'000u);
    for (std::size_t p = 0; p < one[0].positions.size(); ++p) {
        ASSERT_EQ(one[0].positions[p], p + 1);
    }

    // 1,000 distinct pairs at the far end of a long text: far more than 500 entries.
    std::u32string text(70'000, U'-');
    for (char32_t c = 0; c < 1000; ++c) {
        text.push_back(0x4e00 + c);
    }
    for (char32_t c = 0; c < 1000; ++c) {
        text.push_back(0x4e00 + c);
    }
    const RepeatTable table = findRepeats(text, 1);
    ASSERT_EQ(table.size(), 1001u);
    EXPECT_EQ(table[0].sequence, U"-");
    EXPECT_EQ(table[1000].sequence, std::u32string(1, 0x4e00 + 999));
    EXPECT_EQ(table[1000].positions, (std::vector<std::size_t>{70'000 + 1000, 70'000 + 2000}));
}

TEST(FindRepeats, KeepsSequencesAndPositions) {
    const RepeatTable table = findRepeats(U"ABCXABCYABC", 3);
    const RepeatTable expected = {{U"ABC", {1, 5, 9}}};
    EXPECT_EQ(table, expected);
}

// Random texts over small alphabets, so that repeats are frequent, compared with the pairwise
// search for every n from 1 to past the text's length.
TEST(FindRepeats, AgreesWithPairwiseSearchOnRandomTexts) {
    const std::u32string alphabets[] = {
        U"AB", U"ABC", U"AaBb", U"\r\nA", U"šč\U0001F600 ", U"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    };
    std::mt19937 random(20261212);
    for (int round = 0; round < 600; ++round) {
        const std::u32string& alphabet = alphabets[round % std::size(alphabets)];
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 60)(random);
        std::u32string text;
        for (std::size_t k = 0; k < length; ++k) {
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() -
                                                                               1)(random)];
        }
        for (std::size_t n = 0; n <= length + 1; ++n) {
            ASSERT_EQ(findRepeats(text, n), referenceRepeats(text, n))
                << "text " << utf8(text) << ", n " << n;
        }
    }
}

TEST(FormatRepeats, WritesMultiDigitPositions) {
    const RepeatTable table = {{U"XY", {9, 10, 123456789}}, {U"Z", {1, 2}}};
    EXPECT_EQ(utf8(formatRepeats(table)), "XY - 9 - 10 - 123456789  ;  Z - 1 - 2  ;  ");
}

} // namespace
