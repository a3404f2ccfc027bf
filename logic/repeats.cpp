#include "repeats.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

// Each window of n characters gets a polynomial hash modulo the prime 2^61 - 1, rolled from
// one position to the next; an open-addressing table maps the hashes to groups of equal
// windows. Windows are confirmed equal character by character before they join a group, so a
// hash collision can cost time but never change the report. Groups are numbered in the order
// of their first occurrence, which is the order of the report.

namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1d8e4e27c47d124fULL % kPrime;

#if defined(__SIZEOF_INT128__)
__extension__ using UInt128 = unsigned __int128;

std::uint64_t mulMod(std::uint64_t a, std::uint64_t b) {
    const UInt128 product = static_cast<UInt128>(a) * b;
    const std::uint64_t folded =
        (static_cast<std::uint64_t>(product) & kPrime) + static_cast<std::uint64_t>(product >> 61);
    return folded >= kPrime ? folded - kPrime : folded;
}
#else
// Compilers without a 128-bit type (MSVC): the same product from 32-bit halves.
std::uint64_t mulMod(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask32 = 0xffffffffULL;
    const std::uint64_t p0 = (a & mask32) * (b & mask32);
    const std::uint64_t p1 = (a & mask32) * (b >> 32);
    const std::uint64_t p2 = (a >> 32) * (b & mask32);
    const std::uint64_t p3 = (a >> 32) * (b >> 32);
    const std::uint64_t mid = (p0 >> 32) + (p1 & mask32) + (p2 & mask32);
    const std::uint64_t lo = (p0 & mask32) | (mid << 32);
    const std::uint64_t hi = p3 + (p1 >> 32) + (p2 >> 32) + (mid >> 32);
    const std::uint64_t folded = (lo & kPrime) + ((hi << 3) | (lo >> 61));
    return folded >= kPrime ? folded - kPrime : folded;
}
#endif

std::uint64_t addMod(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum >= kPrime ? sum - kPrime : sum;
}

std::uint64_t subMod(std::uint64_t a, std::uint64_t b) {
    return a >= b ? a - b : a + kPrime - b;
}

std::uint64_t powMod(std::uint64_t base, std::size_t exponent) {
    std::uint64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) {
            result = mulMod(result, base);
        }
        base = mulMod(base, base);
        exponent >>= 1;
    }
    return result;
}

// The hash of every window of n characters, one pass over the text.
std::vector<std::uint64_t> windowHashes(std::u32string_view text, std::size_t n) {
    const std::size_t windows = text.size() - n + 1;
    std::vector<std::uint64_t> hashes(windows);
    const std::uint64_t leading = powMod(kBase, n - 1); // weight of a window's first character
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < n; ++k) {
        h = addMod(mulMod(h, kBase), text[k] + 1);
    }
    hashes[0] = h;
    for (std::size_t i = 1; i < windows; ++i) {
        h = subMod(h, mulMod(text[i - 1] + 1, leading));
        h = addMod(mulMod(h, kBase), text[i + n - 1] + 1);
        hashes[i] = h;
    }
    return hashes;
}

template <typename Index> class WindowGroups {
public:
    WindowGroups(std::u32string_view text, std::size_t n)
        : m_text(text), m_n(n), m_hashes(windowHashes(text, n)), m_next(m_hashes.size()) {
        resize(1024);
        for (std::size_t i = 0; i < m_hashes.size(); ++i) {
            add(static_cast<Index>(i));
        }
    }

    RepeatTable table() const {
        RepeatTable table;
        for (std::size_t g = 0; g < m_first.size(); ++g) {
            if (m_first[g] == m_last[g]) {
                continue; // occurs once
            }
            std::size_t count = 1;
            for (Index p = m_first[g]; p != m_last[g]; p = m_next[p]) {
                ++count;
            }
            RepeatEntry entry;
            entry.sequence = m_text.substr(m_first[g], m_n);
            entry.positions.reserve(count);
            for (Index p = m_first[g];; p = m_next[p]) {
                entry.positions.push_back(std::size_t{p} + 1);
                if (p == m_last[g]) {
                    break;
                }
            }
            table.push_back(std::move(entry));
        }
        return table;
    }

private:
    struct Slot {
        Index group; // 1-based; 0 marks an empty slot
        std::uint32_t tag;
    };

    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ULL) >> m_shift);
    }

    bool sameWindow(Index a, Index b) const {
        return std::memcmp(m_text.data() + a, m_text.data() + b, m_n * sizeof(char32_t)) == 0;
    }

    void add(Index position) {
        const std::uint64_t hash = m_hashes[position];
        const auto tag = static_cast<std::uint32_t>(hash);
        for (std::size_t s = home(hash);; s = (s + 1) & m_mask) {
            Slot& slot = m_slots[s];
            if (slot.group == 0) {
                m_first.push_back(position);
                m_last.push_back(position);
                slot = Slot{static_cast<Index>(m_first.size()), tag};
                if (m_first.size() * 2 > m_slots.size()) {
                    resize(m_slots.size() * 2);
                }
                return;
            }
            const Index g = slot.group - 1;
            if (slot.tag == tag && sameWindow(m_first[g], position)) {
                m_next[m_last[g]] = position;
                m_last[g] = position;
                return;
            }
        }
    }

    void resize(std::size_t capacity) {
        m_slots.assign(capacity, Slot{0, 0});
        m_mask = capacity - 1;
        m_shift = 64 - std::countr_zero(capacity);
        for (std::size_t g = 0; g < m_first.size(); ++g) {
            const std::uint64_t hash = m_hashes[m_first[g]];
            std::size_t s = home(hash);
            while (m_slots[s].group != 0) {
                s = (s + 1) & m_mask;
            }
            m_slots[s] = Slot{static_cast<Index>(g + 1), static_cast<std::uint32_t>(hash)};
        }
    }

    std::u32string_view m_text;
    std::size_t m_n;
    std::vector<std::uint64_t> m_hashes;
    std::vector<Index> m_next;  // next occurrence of the same window
    std::vector<Index> m_first; // per group, in order of first occurrence
    std::vector<Index> m_last;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 0;
};

} // namespace

RepeatTable findRepeats(std::u32string_view text, std::size_t n) {
    if (n == 0 || n > text.size()) {
        return {};
    }
    // 32-bit indices halve the working memory; texts of 4 G characters and more need 64 bits.
    if (text.size() < std::numeric_limits<std::uint32_t>::max()) {
        return WindowGroups<std::uint32_t>(text, n).table();
    }
    return WindowGroups<std::uint64_t>(text, n).table();
}

namespace {

std::size_t decimalDigits(std::size_t value) {
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

void appendDecimal(std::u32string& out, std::size_t value) {
    char32_t buffer[20];
    std::size_t length = 0;
    do {
        buffer[length++] = U'0' + static_cast<char32_t>(value % 10);
        value /= 10;
    } while (value > 0);
    while (length > 0) {
        out.push_back(buffer[--length]);
    }
}

constexpr std::u32string_view kBeforePosition = U" - ";
constexpr std::u32string_view kAfterEntry = U"  ;  ";

} // namespace

std::u32string formatRepeats(const RepeatTable& table) {
    // Sized first: a report of a long text can hold tens of millions of characters.
    std::size_t size = 0;
    for (const RepeatEntry& entry : table) {
        size += entry.sequence.size() + kAfterEntry.size();
        for (std::size_t p : entry.positions) {
            size += kBeforePosition.size() + decimalDigits(p);
        }
    }
    std::u32string report;
    report.reserve(size);
    for (const RepeatEntry& entry : table) {
        report += entry.sequence;
        for (std::size_t p : entry.positions) {
            report += kBeforePosition;
            appendDecimal(report, p);
        }
        report += kAfterEntry;
    }
    return report;
}
