#include "fake_services.h"
#include "reference.h"
#include "repeats.h"
#include "repeats_detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <thread>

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
    {"NTwoPastText", U"AB", 4, U""},
    {"NLargestPossible", U"AB", std::numeric_limits<std::size_t>::max(), U""},
    {"NZero", U"AAAA", 0, U""},
    {"CaseSensitive", U"abAB", 1, U""},
    {"RepeatAtTheVeryEnd", U"XYZABCQAB", 2, U"AB - 4 - 8  ;  "},
    {"OrderOfFirstOccurrence", U"BAAB", 1, U"B - 1 - 4  ;  A - 2 - 3  ;  "},
    {"LineBreakCountsAsTwo", U"AB\r\nAB", 2, U"AB - 1 - 5  ;  "},
    {"LineBreakIsItselfASequence", U"A\r\nB\r\n", 2, U"\r\n - 2 - 5  ;  "},
    {"DiacriticsAreOneCharacterEach", U"ščšč", 2, U"šč - 1 - 3  ;  "},
    {"EmojiIsOneCharacter", U"\U0001F600x\U0001F600x", 2, U"\U0001F600x - 1 - 3  ;  "},
    {"OnlyCharactersBeyond16Bits", U"\U0001F600\U0001F600", 1, U"\U0001F600 - 1 - 2  ;  "},
    // Eight characters of eight bits fill a 64-bit key; the windows at 1 and 9 differ only in
    // its top bit.
    {"KeyOfAll64Bits", U"áBCDEFGHaBCDEFGHáBCDEFGH", 8, U"áBCDEFGH - 1 - 17  ;  "},
    {"SpacesCount", U"A  A  ", 2, U"A  - 1 - 4  ;     - 2 - 5  ;  "},
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatOfFindRepeats : public testing::TestWithParam<ReportCase> {};

// The report as written out, and the table itself (sequences, 1-based positions) as the
// pairwise search gives it.
TEST_P(FormatOfFindRepeats, GivesTheReport) {
    const ReportCase& c = GetParam();
    const RepeatTable table = findRepeats(c.text, c.n);
    EXPECT_EQ(utf8(formatRepeats(table)), utf8(c.report));
    EXPECT_EQ(table, referenceRepeats(c.text, c.n));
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

// Random texts over small alphabets, so that repeats are frequent, compared with the pairwise
// search for every n from 1 to past the text's length; also with tables of 16 slots, in which
// these texts are partitioned as long ones are, and tables fill up and grow.
TEST(FindRepeats, AgreesWithPairwiseSearchOnRandomTexts) {
    const std::u32string alphabets[] = {
        U"AB", U"ABC", U"AaBb", U"\r\nA", U"šč\U0001F600 ", U"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        U"áa", // windows of eight fill all 64 bits of a key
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
            const RepeatTable expected = referenceRepeats(text, n);
            ASSERT_EQ(findRepeats(text, n), expected) << "text " << utf8(text) << ", n " << n;
            ASSERT_EQ(repeatsDetail::findRepeats(text, n, 16), expected)
                << "small tables, text " << utf8(text) << ", n " << n;
            // What Search writes its report from, kept compact, the same.
            ASSERT_EQ(FoundRepeats(text, n).table(), expected)
                << "compact, text " << utf8(text) << ", n " << n;
            ASSERT_EQ(repeatsDetail::search(text, n, 16).table(), expected)
                << "compact, small tables, text " << utf8(text) << ", n " << n;
        }
    }
}

// The table straight from a map of every window to its positions: an oracle for texts far too
// long for the pairwise search.
RepeatTable mapRepeats(std::u32string_view text, std::size_t n) {
    std::map<std::u32string_view, std::vector<std::size_t>> positionsOf;
    for (std::size_t p = 0; p + n <= text.size(); ++p) {
        positionsOf[text.substr(p, n)].push_back(p + 1);
    }
    RepeatTable table;
    for (auto& [sequence, positions] : positionsOf) {
        if (positions.size() > 1) {
            table.push_back(RepeatEntry{std::u32string(sequence), std::move(positions)});
        }
    }
    std::sort(table.begin(), table.end(), [](const RepeatEntry& a, const RepeatEntry& b) {
        return a.positions.front() < b.positions.front();
    });
    return table;
}

// Where two long tables first differ, readably; empty where they are equal. Built with appends:
// GCC 12 warns falsely of overlapping copies in chains of string additions.
std::string firstDifference(const RepeatTable& got, const RepeatTable& expected) {
    const auto describe = [](std::string& out, const RepeatTable& table, std::size_t e) {
        if (e >= table.size()) {
            out += "no entry";
            return;
        }
        out += '"';
        out += utf8(table[e].sequence);
        out += "\" at";
        for (std::size_t p : table[e].positions) {
            out += ' ';
            out += std::to_string(p);
        }
    };
    for (std::size_t e = 0; e < std::max(got.size(), expected.size()); ++e) {
        if (e >= got.size() || e >= expected.size() || got[e] != expected[e]) {
            std::string difference = "entry " + std::to_string(e);
            difference += ": got ";
            describe(difference, got, e);
            difference += ", expected ";
            describe(difference, expected, e);
            return difference;
        }
    }
    return "";
}

// Texts long enough that their windows are grouped in several partitions: random capitals, and
// characters beyond 16 bits, which give the alphabet no bound; both with copied stretches, so
// that long windows repeat too.
TEST(FindRepeats, AgreesWithMapOnLongTexts) {
    std::mt19937 random(20261213);
    const auto below = [&random](std::size_t limit) {
        return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
    };
    constexpr std::size_t length = 50'000;
    const auto randomText = [&below](char32_t first, std::size_t alphabet) {
        std::u32string text(length, first);
        for (char32_t& c : text) {
            c = first + static_cast<char32_t>(below(alphabet));
        }
        for (int copy = 0; copy < 40; ++copy) {
            const std::size_t from = below(length - 200);
            text.replace(below(length - 200), 200, text, from, 200);
        }
        return text;
    };
    std::u32string capitals = randomText(U'A', 26);
    // Packed into 7 bits a character, "AAawa" and "LJFAB" differ by the Fibonacci number
    // 2971215073, so that their keys scrambled by the golden ratio agree in the top 34 bits,
    // which is all a partition keeps of them: only the text tells them apart.
    capitals.replace(1000, 5, U"AAawa");
    capitals.replace(20'000, 5, U"LJFAB");
    capitals.replace(30'000, 5, U"AAawa");
    const std::u32string wide = randomText(0x1F000, 300);

    struct LongCase {
        const std::u32string& text;
        std::size_t n;
    };
    const LongCase cases[] = {
        {capitals, 1}, {capitals, 3}, // a counter for every possible window, none hashed
        {capitals, 4},                // packed into 28 bits, which the partitions keep whole
        {capitals, 5},                // packed into 35 bits, of which the partitions keep 34
        {capitals, 9}, {capitals, 20}, {capitals, 99}, {capitals, 200}, // hashed
        {wide, 1},     {wide, 2},      {wide, 3},      {wide, 4},
    };
    for (const LongCase& c : cases) {
        const RepeatTable expected = mapRepeats(c.text, c.n);
        ASSERT_GT(expected.size(), 1u) << "n " << c.n; // something to find in several places
        const std::string text = c.text == capitals ? "capitals" : "wide characters";
        ASSERT_EQ(firstDifference(findRepeats(c.text, c.n), expected), "")
            << "text of " << text << ", n " << c.n;
        // Thousands of partitions, some of which outgrow their first table.
        ASSERT_EQ(firstDifference(repeatsDetail::findRepeats(c.text, c.n, 16), expected), "")
            << "small tables, text of " << text << ", n " << c.n;
        ASSERT_EQ(firstDifference(FoundRepeats(c.text, c.n).table(), expected), "")
            << "compact, text of " << text << ", n " << c.n;
        ASSERT_EQ(firstDifference(repeatsDetail::search(c.text, c.n, 16).table(), expected), "")
            << "compact, small tables, text of " << text << ", n " << c.n;
    }
}

// Four-letter words of capitals whose windows all fall into one partition: packed into 7 bits a
// letter, as the search packs short windows of capitals, and scrambled by its golden-ratio
// multiplier, their keys agree in the top 10 bits, which choose among up to 1,024 partitions.
std::vector<std::u32string> wordsOfOnePartition(std::size_t count) {
    constexpr std::uint64_t scramble = 0x9e3779b97f4a7c15ULL;
    std::vector<std::u32string> words;
    std::optional<std::uint64_t> partition;
    std::u32string word = U"AAAA";
    while (words.size() < count) {
        std::uint64_t packed = 0;
        for (char32_t c : word) {
            packed = (packed << 7) | c;
        }
        const std::uint64_t top = (packed * scramble) >> 54;
        if (!partition) {
            partition = top;
        }
        if (top == *partition) {
            words.push_back(word);
        }
        for (std::size_t k = word.size(); k-- > 0 && ++word[k] > U'Z';) {
            word[k] = U'A';
        }
    }
    return words;
}

// Searches on a thread of its own, so that a search that loops for ever fails the test instead
// of hanging it; the looping thread is left to the end of the program. Nothing where the search
// has not finished by the deadline.
std::optional<std::pair<RepeatTable, repeatsDetail::SearchTrace>>
searchOrGiveUp(std::u32string text, std::size_t n, std::size_t slotsPerTable,
               std::chrono::seconds deadline) {
    struct Run {
        std::u32string text;
        std::promise<std::pair<RepeatTable, repeatsDetail::SearchTrace>> result;
    };
    auto run = std::make_shared<Run>();
    run->text = std::move(text);
    auto result = run->result.get_future();
    std::thread search([run, n, slotsPerTable] {
        try {
            repeatsDetail::SearchTrace trace;
            RepeatTable table = repeatsDetail::findRepeats(run->text, n, slotsPerTable, &trace);
            run->result.set_value({std::move(table), trace});
        } catch (...) {
            run->result.set_exception(std::current_exception());
        }
    });
    if (result.wait_for(deadline) != std::future_status::ready) {
        search.detach();
        return std::nullopt;
    }
    search.join();
    return result.get();
}

// Far more distinct windows in one partition than its first table of 16 slots holds: the table
// doubles three times while the others stay small, and every group counted before a doubling
// must still count afterwards, or the table fills up unnoticed and the next new window looks
// for a free slot for ever.
TEST(FindRepeats, OnePartitionOutgrowsItsTableSeveralTimes) {
    const std::vector<std::u32string> words = wordsOfOnePartition(80);
    std::u32string text;
    for (const std::u32string& word : words) {
        text += word;
    }
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        text += *word;
    }
    const RepeatTable expected = mapRepeats(text, 4);
    ASSERT_GE(expected.size(), words.size());
    // A hang guard, not a measure of speed: the search takes milliseconds.
    const auto found = searchOrGiveUp(text, 4, 16, std::chrono::seconds(20));
    ASSERT_TRUE(found) << "the search did not finish";
    EXPECT_GE(found->second.mostGrowths, 2u) << "no table grew twice: the words miss their aim";
    EXPECT_EQ(firstDifference(found->first, expected), "");
}

// A list of `size` positions from `start` on, built one push_back at a time as the pairwise
// search builds its lists: across the inline room and through each growth of the heap's.
PositionList listOf(std::size_t size, std::size_t start) {
    PositionList list;
    for (std::size_t k = 0; k < size; ++k) {
        list.push_back(start + k);
    }
    return list;
}

std::vector<std::size_t> vectorOf(std::size_t size, std::size_t start) {
    std::vector<std::size_t> v(size);
    std::iota(v.begin(), v.end(), start);
    return v;
}

// Sizes on both sides of the inline room and of the first growths of the heap's; every pair is
// copied and moved onto each other, and each source is used again after a move.
TEST(PositionList, CopiesMovesAndComparesAcrossTheInlineRoom) {
    constexpr std::size_t kInline = PositionList::kInline;
    const std::size_t sizes[] = {0,           1,           kInline - 1,     kInline,
                                 kInline + 1, 2 * kInline, 2 * kInline + 1, 5 * kInline};
    for (std::size_t a : sizes) {
        SCOPED_TRACE("size " + std::to_string(a));
        const PositionList list = listOf(a, 100);
        ASSERT_EQ(list.size(), a);
        ASSERT_EQ(std::vector<std::size_t>(list.begin(), list.end()), vectorOf(a, 100));
        EXPECT_EQ(list, PositionList(vectorOf(a, 100)));
        EXPECT_EQ(list, listOf(a, 100));
        EXPECT_NE(list, listOf(a + 1, 100)); // a prefix is not the list
        if (a > 0) {
            PositionList changed = list;
            changed.back() += 1;
            EXPECT_NE(list, changed); // nor is one with another last position
            EXPECT_NE(changed, list);
        }
        for (std::size_t b : sizes) {
            SCOPED_TRACE("onto size " + std::to_string(b));
            PositionList copied = listOf(b, 7);
            copied = list;
            EXPECT_EQ(copied, list);
            copied.push_back(1); // the copy is its own
            EXPECT_EQ(list, listOf(a, 100));

            PositionList source = list;
            PositionList moved = listOf(b, 7);
            moved = std::move(source);
            EXPECT_EQ(moved, list);
            source = listOf(b, 7); // a moved-from list takes new positions
            source.push_back(9);
            EXPECT_EQ(moved, list);
            PositionList expected = listOf(b, 7);
            expected.push_back(9);
            EXPECT_EQ(source, expected);

            PositionList constructed(std::move(moved));
            EXPECT_EQ(constructed, list);
            moved.push_back(3);
            EXPECT_EQ(moved.back(), 3u);
        }
    }
}

// push_back of one of the list's own positions while it moves to the heap, and lists that
// shrink back into their inline room.
TEST(PositionList, KeepsItsPositionsThroughGrowthAndResize) {
    PositionList list = {5, 6, 7, 8};
    list.push_back(list.front());
    list.push_back(list[4]);
    EXPECT_EQ(list, (PositionList{5, 6, 7, 8, 5, 5}));
    list.resize(2);
    EXPECT_EQ(list, (PositionList{5, 6}));
    list.resize(12);
    EXPECT_EQ(list, (PositionList{5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    list.assign(list.begin() + 1, list.begin() + 3);
    EXPECT_EQ(list, (PositionList{6, 0}));
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(4);
    EXPECT_EQ(list, PositionList{4});
}

TEST(FormatRepeats, WritesMultiDigitPositions) {
    const RepeatTable table = {{U"XY", {9, 10, 123456789}}, {U"Z", {1, 2}}};
    EXPECT_EQ(utf8(formatRepeats(table)), "XY - 9 - 10 - 123456789  ;  Z - 1 - 2  ;  ");
}

// The report is written into room sized beforehand: every count of digits, both sides of each
// power of ten, characters of two UTF-16 units and values that are no characters, in UTF-16 and
// in code points, against the report written the plain way.
TEST(FormatRepeats, FillsExactlyTheRoomItAsksFor) {
    std::vector<std::size_t> positions;
    for (std::size_t power = 1; power <= std::numeric_limits<std::size_t>::max() / 10;
         power *= 10) {
        positions.push_back(power - 1);
        positions.push_back(power);
        positions.push_back(power + 1);
    }
    positions.push_back(std::numeric_limits<std::size_t>::max());
    positions.erase(positions.begin()); // 0 is no position
    const RepeatTable tables[] = {
        {},
        {{U"A", positions}},
        {{U"\U0001F600x", {1, 3}}, {U"\U0010FFFF\r\n", {99, 100}}},
        {{std::u32string{0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF, 0xFFFF}, {7, 1000}}},
    };
    for (const RepeatTable& table : tables) {
        const std::u16string expected16 = referenceReport<char16_t>(table);
        const std::u32string expected32 = referenceReport(table);
        EXPECT_EQ(utf8(formatRepeats(table)), utf8(expected16));
        // Guards around the room show a write past either end of it.
        ASSERT_EQ(reportLength<char16_t>(table), expected16.size());
        std::u16string room16(expected16.size() + 2, u'#');
        writeReport(table, room16.data() + 1);
        EXPECT_EQ(room16, u"#" + expected16 + u"#");
        ASSERT_EQ(reportLength<char32_t>(table), expected32.size());
        std::u32string room32(expected32.size() + 2, U'#');
        writeReport(table, room32.data() + 1);
        EXPECT_EQ(room32, U"#" + expected32 + U"#");
    }
}

} // namespace
