#include "repeats.h"

#include "mod_prime.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

// Each window of n characters gets a 64-bit key, rolled from one position to the next: the
// window itself where it fits, else a polynomial hash modulo the prime 2^61 - 1. An
// open-addressing table maps the keys to groups of equal windows. Hashed windows are confirmed
// equal character by character before they join a group, so a hash collision can cost time
// but never change the report. Groups are numbered in the order of their first occurrence,
// which is the order of the report.

namespace {

constexpr std::uint64_t kBase = 0x1d8e4e27c47d124fULL % modPrime::prime;

// A number for every window of n characters, one pass over the text. Where n characters fit
// into 64 bits side by side (short windows over a small range of codes, as in a ciphertext),
// the number is the window itself and equal numbers mean equal windows. Otherwise it is the
// polynomial hash, and equal numbers still have to be confirmed against the text.
struct WindowKeys {
    std::vector<std::uint64_t> keys;
    bool exact = false;
    std::size_t mostDistinct = 0; // no more distinct windows than this can exist
};

WindowKeys windowKeys(std::u32string_view text, std::size_t n) {
    const std::size_t windows = text.size() - n + 1;
    WindowKeys result;
    result.keys.resize(windows);
    std::uint32_t widest = 1;
    // Distinct characters are counted in the 16-bit range only, which keeps the count cheap
    // for short texts; a text with others gets no bound from its alphabet.
    std::vector<bool> seen(0x10000);
    std::size_t alphabet = 0;
    bool unbounded = false;
    for (char32_t c : text) {
        widest |= static_cast<std::uint32_t>(c);
        if (c >= seen.size()) {
            unbounded = true;
        } else if (!seen[c]) {
            seen[c] = true;
            ++alphabet;
        }
    }
    result.mostDistinct = unbounded ? windows : 1;
    for (std::size_t k = 0; k < n && result.mostDistinct < windows; ++k) {
        result.mostDistinct =
            result.mostDistinct > windows / alphabet ? windows : result.mostDistinct * alphabet;
    }
    result.mostDistinct = std::min(result.mostDistinct, windows);
    const auto bits = static_cast<std::size_t>(std::bit_width(widest));
    if (n * bits <= 64) {
        result.exact = true;
        const std::uint64_t mask =
            n * bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n * bits)) - 1;
        std::uint64_t key = 0;
        for (std::size_t k = 0; k + 1 < n; ++k) {
            key = (key << bits) | text[k];
        }
        for (std::size_t i = 0; i < windows; ++i) {
            key = ((key << bits) | text[i + n - 1]) & mask;
            result.keys[i] = key;
        }
        return result;
    }
    const std::uint64_t leading =
        modPrime::pow(kBase, n - 1); // weight of a window's first character
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < n; ++k) {
        h = modPrime::add(modPrime::mul(h, kBase), text[k] + std::uint64_t{1});
    }
    result.keys[0] = h;
    for (std::size_t i = 1; i < windows; ++i) {
        h = modPrime::sub(h, modPrime::mul(text[i - 1] + std::uint64_t{1}, leading));
        h = modPrime::add(modPrime::mul(h, kBase), text[i + n - 1] + std::uint64_t{1});
        result.keys[i] = h;
    }
    return result;
}

inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Groups the windows of n characters: every position gets the number of the group of equal
// windows it belongs to, groups numbered in the order of their first occurrence.
template <typename Index> class WindowGroups {
public:
    WindowGroups(std::u32string_view text, std::size_t n) : m_text(text), m_n(n) {
        WindowKeys keys = windowKeys(text, n);
        m_keys.swap(keys.keys);
        m_exact = keys.exact;
        const std::size_t windows = m_keys.size();
        // Sized for as many distinct windows as the text's alphabet allows, at most two-thirds
        // full, so it never grows: large for long windows, yet small enough to stay in the
        // cache for short windows over a small alphabet, as in a ciphertext.
        const std::size_t capacity =
            std::bit_ceil(std::max<std::size_t>(16, keys.mostDistinct + keys.mostDistinct / 2 + 1));
        m_slots.assign(capacity, Slot{0, 0});
        m_mask = capacity - 1;
        m_shift = 64 - std::countr_zero(capacity);
        m_first.reserve(keys.mostDistinct);
        m_key.reserve(keys.mostDistinct);
        m_count.reserve(keys.mostDistinct);
        m_groupOf.resize(windows);

        constexpr std::size_t lookahead = 16; // hides the cache miss of each slot
        for (std::size_t i = 0; i < windows; ++i) {
            if (i + lookahead < windows) {
                prefetch(&m_slots[home(m_keys[i + lookahead])]);
            }
            m_groupOf[i] = groupOf(static_cast<Index>(i));
        }
        std::vector<Slot>().swap(m_slots); // the largest part; not needed for the table
        std::vector<std::uint64_t>().swap(m_keys);
        std::vector<std::uint64_t>().swap(m_key);
    }

    RepeatTable table() const {
        // Entries for the groups that occur more than once, then every position scattered into
        // its entry in ascending order: one pass over the positions, no chains to walk.
        constexpr Index none = std::numeric_limits<Index>::max();
        std::vector<Index> entryOf(m_first.size(), none);
        std::size_t entries = 0;
        for (std::size_t g = 0; g < m_first.size(); ++g) {
            if (m_count[g] > 1) {
                entryOf[g] = static_cast<Index>(entries++);
            }
        }
        RepeatTable table(entries);
        for (std::size_t g = 0; g < m_first.size(); ++g) {
            if (entryOf[g] != none) {
                RepeatEntry& entry = table[entryOf[g]];
                entry.sequence.assign(m_text.data() + m_first[g], m_n);
                entry.positions.reserve(m_count[g]);
            }
        }
        for (std::size_t i = 0; i < m_groupOf.size(); ++i) {
            const Index e = entryOf[m_groupOf[i]];
            if (e != none) {
                table[e].positions.push_back(i + 1);
            }
        }
        return table;
    }

private:
    struct Slot {
        Index group;       // 1-based; 0 marks an empty slot
        std::uint32_t tag; // part of the key, to pass over most other groups without a look
    };

    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> m_shift);
    }

    static std::uint32_t tagOf(std::uint64_t key) {
        return static_cast<std::uint32_t>(key ^ (key >> 32));
    }

    bool sameWindow(Index g, Index position, std::uint64_t key) const {
        if (m_key[g] != key) {
            return false;
        }
        const Index a = m_first[g];
        return m_exact || std::memcmp(m_text.data() + a, m_text.data() + position,
                                      m_n * sizeof(char32_t)) == 0;
    }

    Index groupOf(Index position) {
        const std::uint64_t key = m_keys[position];
        const std::uint32_t tag = tagOf(key);
        for (std::size_t s = home(key);; s = (s + 1) & m_mask) {
            Slot& slot = m_slots[s];
            if (slot.group == 0) {
                m_first.push_back(position);
                m_key.push_back(key);
                m_count.push_back(1);
                slot = Slot{static_cast<Index>(m_first.size()), tag};
                return slot.group - 1;
            }
            const Index g = slot.group - 1;
            if (slot.tag == tag && sameWindow(g, position, key)) {
                ++m_count[g];
                return g;
            }
        }
    }

    std::u32string_view m_text;
    std::size_t m_n;
    std::vector<std::uint64_t> m_keys; // per window, while grouping
    bool m_exact = false;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 0;
    std::vector<Index> m_groupOf;     // per position
    std::vector<Index> m_first;       // per group: where it first occurs
    std::vector<std::uint64_t> m_key; // per group, while grouping: close by, unlike m_keys
    std::vector<Index> m_count;       // per group: how often it occurs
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
