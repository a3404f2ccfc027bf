/*
 * Checks wholeHugePages, which gives the range [first, last) of whole 2 MB pages lying inside a
 * buffer. Each case gives an address as malloc might return it and a byte count, and the start is
 * rounded up and the end rounded down.
 */
#include "huge_pages.h"

#include <gtest/gtest.h>

namespace {

// The page bounds in the cases are multiples of 2 MB.
constexpr std::uintptr_t MB = std::uintptr_t{1} << 20;

struct SpanCase {
    const char* name;
    std::uintptr_t address;
    std::size_t bytes;
    std::uintptr_t first;
    std::uintptr_t last; // first == last: no page
};

// Buffers as malloc hands them out: a header's 16 bytes past a page, or exactly on one.
const SpanCase spanCases[] = {
    {"AlignedWholePages", 4 * MB, 6 * MB, 4 * MB, 10 * MB},
    {"HeaderBeforeTheFirstPageSkipsIt", 4 * MB + 16, 6 * MB, 6 * MB, 10 * MB},
    {"TailShortOfAPageIsLeft", 4 * MB, 6 * MB - 1, 4 * MB, 8 * MB},
    {"BothEndsInsidePages", 3 * MB, 6 * MB, 4 * MB, 8 * MB},
    {"ExactlyOnePage", 2 * MB, 2 * MB, 2 * MB, 4 * MB},
    {"CrossingOneBoundaryHoldsNone", 3 * MB, 2 * MB, 4 * MB, 4 * MB},
    {"SmallerThanAPage", 4 * MB + 16, MB, 6 * MB, 6 * MB},
    {"Empty", 4 * MB, 0, 4 * MB, 4 * MB},
};

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeHugePages : public testing::TestWithParam<SpanCase> {};

TEST_P(WholeHugePages, StayInsideTheBuffer) {
    const SpanCase& c = GetParam();
    const auto [first, last] = wholeHugePages(c.address, c.bytes);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(Spans, WholeHugePages, testing::ValuesIn(spanCases),
                         [](const testing::TestParamInfo<SpanCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
