#include "repeats.h"

#include "huge_pages.h"
#include "mod_prime.h"
#include "repeats_detail.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>
#include <variant>

// Where the codes of a text lie in a narrow range and n is small (capitals, three at a time), each
// window packed as its codes' offsets from the lowest is the index of a counter in one array with
// a counter for every possible window: no hash, no probe, no look at the text. Otherwise each
// window of n characters gets a 64-bit key: the window itself where n characters fit into
// 64 bits, else a rolling polynomial hash modulo the prime 2^61 - 1. Windows with equal keys
// are grouped in an open-addressing table small enough to stay in a core's cache. Where the
// windows could have more distinct keys than such a table holds, they are first partitioned by
// the top bits of their scrambled key, each partition keeping its positions ascending, and the
// partitions are grouped one after another: one table for all windows would be probed at random
// in main memory, which costs several times a sequential pass and suffers most when another
// process uses the memory bus. Keys are computed again rather than kept, and no array per
// window is allocated beyond the partitions: fresh memory is slow to fault in.
//
// Each table is filled in two passes over the same windows in text order: the first counts the
// windows of every group, the second (only where something repeats) lists the positions of the
// groups that occur more than once, creating an entry at a group's first window. All windows of
// a group fall into one partition, so positions come out ascending and entries in the order of
// their first occurrence within a partition; entries of several partitions are put into that
// order at the end. Equal keys are confirmed against the text wherever they do not determine
// the window (hashed windows, and partitioned ones, which keep 32 bits of the key), so a
// collision can cost time but never change the report.

namespace {

constexpr std::uint64_t kBase = 0x1d8e4e27c47d124fULL % modPrime::prime;

// 2^64 divided by the golden ratio, made odd: multiplying by it is a bijection that carries
// every bit of a key into the top bits, which choose the partition and the slot. Packed windows
// of a few letters differ only in their low bits.
constexpr std::uint64_t kGoldenRatio64 = 0x9e3779b97f4a7c15ULL;
// Its inverse modulo 2^64, to recover a packed key from its scrambled form.
constexpr std::uint64_t kInverseGoldenRatio64 = 0xf1de83e19937733dULL;
static_assert(kGoldenRatio64 * kInverseGoldenRatio64 == 1);

// Slots of one grouping table: 16 bytes each, 512 KB in all, which stay in a core's cache beside
// what streams past them.
constexpr std::size_t kCachedSlots = 32768;

struct Alphabet {
    std::size_t bits = 1; // width of the widest code: every character fits into this many bits
    std::size_t size = 0; // distinct characters, counted below U+10000 only
    bool bounded = true;  // false once a character above U+FFFF is seen
};

// Distinct characters are counted in the 16-bit range only, which keeps the count cheap for
// short texts; a text with others gets no bound from its alphabet.
Alphabet surveyAlphabet(std::u32string_view text) {
    Alphabet alphabet;
    std::uint32_t widest = 1;
    std::vector<bool> seen(0x10000);
    for (char32_t c : text) {
        widest |= static_cast<std::uint32_t>(c);
        if (c >= seen.size()) {
            alphabet.bounded = false;
        } else if (!seen[c]) {
            seen[c] = true;
            ++alphabet.size;
        }
    }
    alphabet.bits = static_cast<std::size_t>(std::bit_width(widest));
    return alphabet;
}

// The lowest code of a text and the width of every code's offset from it.
struct CodeRange {
    char32_t lowest = 0;
    std::size_t bits = 0;
};

CodeRange surveyRange(std::u32string_view text) {
    char32_t lowest = text.empty() ? 0 : text[0];
    char32_t highest = lowest;
    for (char32_t c : text) {
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    return {lowest, static_cast<std::size_t>(std::bit_width(std::uint32_t{highest - lowest}))};
}

// Windows of n characters whose codes lie in a narrow range, packed as their offsets from the
// range's lowest code: every window is a number below 2^(n * bits). Where that is small, as for
// short windows of capitals, one array with a counter for every possible window groups them
// with no hashing, no probing and no look at the text. Its size, or 0 where it would be larger
// than `limit`.
std::size_t directSlots(const CodeRange& range, std::size_t n, std::size_t limit) {
    if (range.bits != 0 && n > 62 / range.bits) {
        return 0;
    }
    const std::size_t slots = std::size_t{1} << (n * range.bits);
    return slots <= limit ? slots : 0;
}

// Calls visit(i, number) for every window of n characters with its number in the direct
// array.
template <typename Visit>
void forEachDirectKey(std::u32string_view text, std::size_t n, const CodeRange& range,
                      Visit&& visit) {
    const std::size_t windows = text.size() - n + 1;
    const std::size_t mask = (std::size_t{1} << (n * range.bits)) - 1;
    std::size_t number = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        number = (number << range.bits) | (text[k] - range.lowest);
    }
    for (std::size_t i = 0; i < windows; ++i) {
        number = ((number << range.bits) | (text[i + n - 1] - range.lowest)) & mask;
        visit(i, number);
    }
}

// No more distinct windows of n characters than this can be among `windows` of them.
std::size_t distinctWindowBound(const Alphabet& alphabet, std::size_t n, std::size_t windows) {
    if (!alphabet.bounded) {
        return windows;
    }
    std::size_t bound = 1;
    for (std::size_t k = 0; k < n && bound < windows; ++k) {
        bound = bound > windows / alphabet.size ? windows : bound * alphabet.size;
    }
    return std::min(bound, windows);
}

// Calls visit(i, key) for every window of n characters of `bits` each, with the window packed
// into one number: short windows over a small range of codes, as in a ciphertext. Equal numbers
// are equal windows.
template <typename Visit>
void forEachPackedKey(std::u32string_view text, std::size_t n, std::size_t bits, Visit&& visit) {
    const std::size_t windows = text.size() - n + 1;
    const std::uint64_t mask =
        n * bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n * bits)) - 1;
    std::uint64_t key = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        key = (key << bits) | text[k];
    }
    for (std::size_t i = 0; i < windows; ++i) {
        key = ((key << bits) | text[i + n - 1]) & mask;
        visit(i, key);
    }
}

// Calls visit(i, key) for every window of n characters with its polynomial hash, rolled from
// one position to the next. Equal hashes still have to be confirmed against the text.
template <typename Visit>
void forEachHashedKey(std::u32string_view text, std::size_t n, Visit&& visit) {
    const std::size_t windows = text.size() - n + 1;
    const std::uint64_t leading = modPrime::pow(kBase, n - 1); // weight of a window's first
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < n; ++k) {
        h = modPrime::add(modPrime::mul(h, kBase), text[k] + std::uint64_t{1});
    }
    visit(std::size_t{0}, h);
    for (std::size_t i = 1; i < windows; ++i) {
        h = modPrime::sub(h, modPrime::mul(text[i - 1] + std::uint64_t{1}, leading));
        h = modPrime::add(modPrime::mul(h, kBase), text[i + n - 1] + std::uint64_t{1});
        visit(i, h);
    }
}

inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// A table at most two-thirds full for this many distinct windows.
std::size_t capacityFor(std::size_t distinct) {
    return std::bit_ceil(std::max<std::size_t>(16, distinct + distinct / 2 + 1));
}

// Top bits of the scrambled key that choose the partition. None where the bound alone keeps one
// table small enough; else enough that a partition averages at most half a table of distinct
// windows, so that a partition with more than its share rarely has to grow its table.
int partitionBitsFor(std::size_t distinct, std::size_t slotsPerTable) {
    if (capacityFor(distinct) <= slotsPerTable) {
        return 0;
    }
    int bits = 1;
    while ((distinct >> bits) > slotsPerTable / 2) {
        ++bits;
    }
    return bits;
}

} // namespace

namespace {

// An allocator whose resize leaves new elements as they are, for buffers that are written before
// they are read: zeroing them first would cost a pass of its own.
template <typename T> struct Uninitialized : std::allocator<T> {
    template <typename U> struct rebind { using other = Uninitialized<U>; };
    Uninitialized() = default;
    template <typename U> Uninitialized(const Uninitialized<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using Buffer = std::vector<T, Uninitialized<T>>;

} // namespace

struct FoundRepeats::Result {
    template <typename Index> struct Entry {
        Index first; // position of its first window, from 0
        Index count; // of its windows
        // Past its last position in `positions` once listed; where its next one goes meanwhile.
        std::size_t end;
    };
    template <typename Index> struct Of {
        Buffer<Entry<Index>> entries; // in the order of their first occurrence
        Buffer<Index> positions;      // from 0; each entry's ascending, one after another
    };
    std::u32string_view text;
    std::size_t n = 0;
    std::variant<Of<std::uint32_t>, Of<std::uint64_t>> found;
};

namespace {

// Positions from 0 read as positions from 1, for a list to be built straight from them: in one
// pass, into room of exactly their number.
template <typename Index> class FromOne {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::size_t*;
    using reference = std::size_t;

    FromOne() = default;
    explicit FromOne(const Index* at) : m_at(at) {}
    std::size_t operator*() const { return std::size_t{*m_at} + 1; }
    FromOne& operator++() {
        ++m_at;
        return *this;
    }
    FromOne operator++(int) { return FromOne(m_at++); }
    bool operator==(const FromOne&) const = default;
    friend difference_type operator-(const FromOne& a, const FromOne& b) { return a.m_at - b.m_at; }

private:
    const Index* m_at = nullptr;
};

// The entries found, each with its own sequence and list of positions from 1.
template <typename Index>
RepeatTable tableOf(std::u32string_view text, std::size_t n,
                    const FoundRepeats::Result::Of<Index>& found) {
    RepeatTable table;
    table.reserve(found.entries.size());
    for (const auto& entry : found.entries) {
        const Index* const positions = found.positions.data() + (entry.end - entry.count);
        // Filled in place: moving a short string copies its characters through a call again.
        // A few characters are appended one by one: the string keeps them inside itself, and
        // copying them through a call to memcpy costs more than the copy.
        RepeatEntry& made = table.emplace_back();
        if (n <= 4) {
            for (std::size_t k = 0; k < n; ++k) {
                made.sequence.push_back(text[entry.first + k]);
            }
        } else {
            made.sequence.assign(text.substr(entry.first, n));
        }
        made.positions.assign(FromOne(positions), FromOne(positions + entry.count));
    }
    return table;
}

// The search for one text and window length; Index is wide enough for every position.
template <typename Index> class RepeatSearch {
public:
    RepeatSearch(std::u32string_view text, std::size_t n, std::size_t slotsPerTable,
                 repeatsDetail::SearchTrace* trace)
        : m_text(text), m_n(n), m_slotsPerTable(slotsPerTable), m_trace(trace) {}

    using Found = typename FoundRepeats::Result::template Of<Index>;

    // What was found, compact.
    Found find() && {
        const bool borrowing = borrowScratch(false);
        search();
        if (borrowing) {
            returnScratch(false);
        }
        return std::move(m_found);
    }

    // A RepeatTable, as findRepeats returns it. A short text's is built from the compact form,
    // kept in buffers of earlier searches, entry after entry: its positions come in ascending
    // addresses, and no entry is touched twice. A long text's is filled straight away, without
    // the compact form in between, whose memory would be fresh.
    RepeatTable findTable() && {
        if (borrowScratch(true)) {
            search();
            RepeatTable table = tableOf(m_text, m_n, m_found);
            returnScratch(true);
            return table;
        }
        m_intoTable = true;
        search();
        return std::move(m_table);
    }

private:
    void search() {
        const std::size_t windows = m_text.size() - m_n + 1;
        // Counters for every possible window where there are not many more of them than windows,
        // and no more than a cached table's worth of memory.
        const CodeRange range = surveyRange(m_text);
        const std::size_t direct =
            windows < kListed ? directSlots(range, m_n, std::min(8 * windows, 4 * m_slotsPerTable))
                              : 0;
        if (direct != 0) {
            searchDirect(range, direct);
            return;
        }
        const Alphabet alphabet = surveyAlphabet(m_text);
        const std::size_t distinct = distinctWindowBound(alphabet, m_n, windows);
        m_bits = alphabet.bits;
        m_packed = m_n * alphabet.bits <= 64;
        const int partitionBits = partitionBitsFor(distinct, m_slotsPerTable);
        if (partitionBits == 0) {
            // One table for the whole text, keyed by whole keys: packed windows need no look
            // at the text, and entries come out in the order of their first occurrence.
            m_confirm = !m_packed;
            startTable(distinct);
            forEachKey([this](std::size_t i, std::uint64_t key) {
                countWindow(key, static_cast<Index>(i));
            });
            if (m_repeated > 0) {
                startListing();
                forEachKey([this](std::size_t i, std::uint64_t key) {
                    listWindow(key, static_cast<Index>(i));
                });
            }
        } else {
            groupPartitions(partitionBits, windows, distinct);
            putEntriesInOrder();
        }
    }

    // Counts and what replaces them share the direct array, told apart by the top bit, which
    // no count reaches.
    static constexpr Index kListed = Index{1} << (std::numeric_limits<Index>::digits - 1);

    void searchDirect(const CodeRange& range, std::size_t slots) {
        if (!m_intoTable) {
            listDirect(range, slots);
            return;
        }
        std::vector<Index>& counters = m_counters;
        counters.assign(slots, 0);
        forEachDirectKey(m_text, m_n, range,
                         [&counters](std::size_t, std::size_t number) { ++counters[number]; });
        std::size_t repeated = 0;
        std::size_t repeatedWindows = 0;
        for (Index count : counters) {
            repeated += count >= 2 ? 1 : 0;
            repeatedWindows += count >= 2 ? count : 0;
        }
        m_repeated = repeated;
        m_repeatedWindows = repeatedWindows;
        if (m_repeated == 0) {
            return;
        }
        startListing();
        // At a group's first window its counter becomes, with the top bit set, its entry's number.
        forEachDirectKey(m_text, m_n, range, [this, &counters](std::size_t i, std::size_t number) {
            Index& counter = counters[number];
            const auto position = static_cast<Index>(i);
            if ((counter & kListed) == 0) {
                if (counter < 2) {
                    return;
                }
                counter = kListed | openEntry(position, counter);
            }
            *m_cursors[counter & ~kListed]++ = std::size_t{position} + 1;
        });
    }

    // The compact form with no branch per window that depends on the text. The first pass also
    // lists each group's number at its first window, so that the groups come in the order of
    // their first occurrence; their counts then turn into where their positions go, and the second
    // pass writes every window's position there. Windows of no repeat all write to the first place,
    // before the entries' positions, which no entry reads.
    void listDirect(const CodeRange& range, std::size_t slots) {
        std::vector<Index>& counters = m_counters;
        counters.assign(slots, 0);
        Buffer<Index>& firsts = m_firsts;
        // One more than there can be groups: each window writes before it knows it is no first.
        firsts.resize(std::min(slots, m_text.size() - m_n + 1) + 1);
        std::size_t groups = 0;
        forEachDirectKey(m_text, m_n, range, [&](std::size_t, std::size_t number) {
            const Index count = counters[number]++;
            firsts[groups] = static_cast<Index>(number);
            groups += count == 0 ? 1 : 0;
        });
        // Every group writes an entry, which only a repeated one keeps: a branch on the count
        // would be mispredicted at nearly every other group.
        auto& entries = m_found.entries;
        entries.resize(groups);
        std::size_t kept = 0;
        Index next = 1;
        for (std::size_t g = 0; g < groups; ++g) {
            Index& counter = counters[firsts[g]];
            const Index count = counter;
            const bool repeated = count >= 2;
            entries[kept] = FoundEntry{0, count, std::size_t{next} + count};
            kept += repeated ? 1 : 0;
            counter = repeated ? next : 0;
            next += repeated ? count : 0;
        }
        entries.resize(kept);
        if (kept == 0) {
            return;
        }
        auto& positions = m_found.positions;
        positions.resize(next); // not written yet: the hint comes before the first touch
        preferHugePages(positions.data(), next * sizeof(Index));
        Index* const listed = positions.data();
        forEachDirectKey(m_text, m_n, range,
                         [&counters, listed](std::size_t i, std::size_t number) {
                             listed[counters[number]++] = static_cast<Index>(i);
                         });
        for (FoundEntry& entry : entries) {
            entry.first = positions[entry.end - entry.count];
        }
    }

    struct Group {
        std::uint64_t key = 0; // scrambled; for a partition's part of a key, in the top half
        Index first = 0;       // position of its first window
        // Windows counted so far, 0 marking an empty slot. When the second pass reaches the
        // first window of a group of several, 2 + the index of the group's entry.
        Index count = 0;
    };

    // One window of a partition: its packed key where that fits into 32 bits and so keeps the
    // window exact, else the 32 bits of its scrambled key below the partition's.
    struct Element {
        std::uint32_t key;
        Index position;
    };

    template <typename Visit> void forEachKey(Visit&& visit) const {
        const auto scrambled = [&visit](std::size_t i, std::uint64_t key) {
            visit(i, key * kGoldenRatio64);
        };
        if (m_packed) {
            forEachPackedKey(m_text, m_n, m_bits, scrambled);
        } else {
            forEachHashedKey(m_text, m_n, scrambled);
        }
    }

    void groupPartitions(int partitionBits, std::size_t windows, std::size_t distinct) {
        const bool exact = m_packed && m_n * m_bits <= 32;
        m_confirm = !exact;
        m_skipBits = exact ? partitionBits : 0;
        const auto elementKey = [exact, partitionBits](std::uint64_t scrambled) {
            return static_cast<std::uint32_t>(exact ? scrambled * kInverseGoldenRatio64
                                                    : (scrambled << partitionBits) >> 32);
        };
        const auto keyOf = [exact](const Element& element) {
            return exact ? element.key * kGoldenRatio64 : std::uint64_t{element.key} << 32;
        };

        // Two passes: count the windows of each partition, then place each window after the
        // earlier ones of its partition, so that positions stay ascending in each.
        const std::size_t partitions = std::size_t{1} << partitionBits;
        const int shift = 64 - partitionBits;
        std::vector<std::size_t> start(partitions + 1, 0);
        forEachKey(
            [&start, shift](std::size_t, std::uint64_t key) { ++start[(key >> shift) + 1]; });
        std::partial_sum(start.begin(), start.end(), start.begin());
        auto elements = std::make_unique_for_overwrite<Element[]>(windows);
        preferHugePages(elements.get(), windows * sizeof(Element));
        {
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            forEachKey([&](std::size_t i, std::uint64_t key) {
                elements[next[key >> shift]++] = Element{elementKey(key), static_cast<Index>(i)};
            });
        }

        constexpr std::size_t lookahead = 8; // hides the latency of each slot
        for (std::size_t p = 0; p < partitions; ++p) {
            const Element* const part = elements.get() + start[p];
            const std::size_t count = start[p + 1] - start[p];
            startTable(std::min({count, distinct, m_slotsPerTable / 2}));
            for (std::size_t k = 0; k < count; ++k) {
                if (k + lookahead < count) {
                    prefetch(&m_slots[home(keyOf(part[k + lookahead]))]);
                }
                countWindow(keyOf(part[k]), part[k].position);
            }
            if (m_repeated > 0) {
                startListing();
                for (std::size_t k = 0; k < count; ++k) {
                    listWindow(keyOf(part[k]), part[k].position);
                }
            }
        }
    }

    // Entries of each partition are in order; the partitions interleave. Only the entries move;
    // each keeps its positions where they are.
    void putEntriesInOrder() {
        if (m_intoTable) {
            putTableInOrder();
            return;
        }
        auto& entries = m_found.entries;
        const auto byFirst = [](const FoundEntry& a, const FoundEntry& b) {
            return a.first < b.first;
        };
        if (!std::is_sorted(entries.begin(), entries.end(), byFirst)) {
            std::sort(entries.begin(), entries.end(), byFirst);
        }
    }

    void putTableInOrder() {
        std::vector<std::pair<std::size_t, std::size_t>> order; // first position, entry
        order.reserve(m_table.size());
        for (std::size_t e = 0; e < m_table.size(); ++e) {
            order.emplace_back(m_table[e].positions.front(), e);
        }
        if (std::is_sorted(order.begin(), order.end())) {
            return;
        }
        std::sort(order.begin(), order.end());
        RepeatTable sorted;
        sorted.reserve(m_table.size());
        for (const auto& [first, e] : order) {
            sorted.push_back(std::move(m_table[e]));
        }
        m_table = std::move(sorted);
    }

    // An empty table for this many distinct windows; it grows if there are more.
    void startTable(std::size_t distinct) {
        setCapacity(capacityFor(distinct));
        m_repeated = 0;
        m_repeatedWindows = 0;
        m_growths = 0;
    }

    // Room for the positions of this table's repeated windows, after those of the tables before.
    void startListing() {
        if (m_intoTable) {
            m_table.reserve(m_table.size() + m_repeated);
            m_cursors.reserve(m_cursors.size() + m_repeated);
            return;
        }
        auto& positions = m_found.positions;
        positions.resize(positions.size() + m_repeatedWindows);
    }

    void setCapacity(std::size_t capacity) {
        if (m_slots.size() < capacity) {
            m_slots.resize(capacity);
        }
        std::fill(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(capacity),
                  Group{});
        m_capacity = capacity;
        m_shift = 64 - std::countr_zero(capacity);
        m_groups = 0;
    }

    void grow() {
        const std::vector<Group> old(m_slots.begin(),
                                     m_slots.begin() + static_cast<std::ptrdiff_t>(m_capacity));
        setCapacity(2 * m_capacity);
        for (const Group& g : old) {
            if (g.count != 0) {
                std::size_t s = home(g.key);
                while (m_slots[s].count != 0) {
                    s = (s + 1) & (m_capacity - 1);
                }
                m_slots[s] = g;
                ++m_groups;
            }
        }
        ++m_growths;
        if (m_trace != nullptr) {
            m_trace->mostGrowths = std::max(m_trace->mostGrowths, m_growths);
        }
    }

    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key << m_skipBits) >> m_shift);
    }

    bool sameWindow(Index a, Index b) const {
        return std::memcmp(m_text.data() + a, m_text.data() + b, m_n * sizeof(char32_t)) == 0;
    }

    // The group of the window at `position`: found, or a new empty one.
    Group& groupOf(std::uint64_t key, Index position) {
        for (std::size_t s = home(key);; s = (s + 1) & (m_capacity - 1)) {
            Group& g = m_slots[s];
            if (g.count == 0) {
                g.key = key;
                g.first = position;
                ++m_groups;
                return g;
            }
            if (g.key == key &&
                (g.first == position || !m_confirm || sameWindow(g.first, position))) {
                return g;
            }
        }
    }

    // First pass over a table's windows, in text order.
    void countWindow(std::uint64_t key, Index position) {
        if ((m_groups + 1) * 3 > m_capacity * 2) {
            grow();
        }
        const Index count = ++groupOf(key, position).count;
        if (count >= 2) {
            m_repeated += count == 2 ? 1 : 0;
            m_repeatedWindows += count == 2 ? 2 : 1;
        }
    }

    // Second pass over the same windows, in the same order: a group's first window comes
    // first, and only groups of several have later ones.
    void listWindow(std::uint64_t key, Index position) {
        Group& g = groupOf(key, position);
        if (position == g.first) {
            if (g.count < 2) {
                return;
            }
            g.count = static_cast<Index>(openEntry(position, g.count) + 2);
        }
        addPosition(g.count - 2, position);
    }

    // An entry for the group whose first window is at `position`, with room for the positions
    // of its `count` windows, in one array for all or in its own vector; its number.
    Index openEntry(Index position, Index count) {
        if (m_intoTable) {
            RepeatEntry& entry = m_table.emplace_back();
            entry.sequence.assign(m_text.substr(position, m_n));
            entry.positions.resize(count);
            m_cursors.push_back(entry.positions.data());
            return static_cast<Index>(m_table.size() - 1);
        }
        auto& entries = m_found.entries;
        entries.push_back(FoundEntry{position, count, m_listed});
        m_listed += count;
        return static_cast<Index>(entries.size() - 1);
    }

    // The next position of an entry; positions come in ascending order. Through a cursor of its
    // own rather than the entry, so that the entries stay out of the cache.
    void addPosition(Index entry, Index position) {
        if (m_intoTable) {
            *m_cursors[entry]++ = std::size_t{position} + 1;
            return;
        }
        m_found.positions[m_found.entries[entry].end++] = position;
    }

    using FoundEntry = typename FoundRepeats::Result::template Entry<Index>;

    // Buffers of one thread's searches on short texts, kept from one search to the next: a short
    // search takes less time than the first touch of fresh memory for its tables would. Only
    // their capacity carries over; every search fills what it reads.
    struct Scratch {
        std::vector<Index> counters;
        Buffer<Index> firsts;
        std::vector<Group> slots;
        Buffer<FoundEntry> entries;
        Buffer<Index> positions;
    };
    static constexpr std::size_t kScratchWindows = 32768;
    static constexpr std::size_t kScratchBytes = std::size_t{1} << 20; // kept of each buffer

    static Scratch& scratch() {
        thread_local Scratch buffers;
        return buffers;
    }

    // Takes the buffers for a short text, with the compact form's where `found` is true. They go
    // back only once the search has succeeded; after a failure the next search makes new ones.
    bool borrowScratch(bool found) {
        if (m_text.size() - m_n + 1 > kScratchWindows) {
            return false;
        }
        Scratch& buffers = scratch();
        m_counters = std::move(buffers.counters);
        m_firsts = std::move(buffers.firsts);
        m_slots = std::move(buffers.slots);
        if (found) {
            m_found.entries = std::move(buffers.entries);
            m_found.positions = std::move(buffers.positions);
        }
        return true;
    }

    void returnScratch(bool found) {
        Scratch& buffers = scratch();
        keep(m_counters, buffers.counters);
        keep(m_firsts, buffers.firsts);
        keep(m_slots, buffers.slots);
        if (found) {
            keep(m_found.entries, buffers.entries);
            keep(m_found.positions, buffers.positions);
        }
    }

    // Buffers are kept empty: a search appends to them as to new ones.
    template <typename T, typename A>
    static void keep(std::vector<T, A>& buffer, std::vector<T, A>& into) {
        if (buffer.capacity() * sizeof(T) <= kScratchBytes) {
            into = std::move(buffer);
            into.clear();
        }
    }

    std::u32string_view m_text;
    std::size_t m_n;
    std::size_t m_slotsPerTable;
    std::size_t m_bits = 1;
    bool m_packed = false;  // keys are the windows themselves
    bool m_confirm = false; // equal keys need a look at the text
    std::vector<Group> m_slots;
    std::vector<Index> m_counters; // of the direct array
    Buffer<Index> m_firsts;        // its groups, in the order of their first windows
    std::size_t m_capacity = 0;
    int m_skipBits = 0; // top bits of a key that chose its partition
    int m_shift = 0;
    std::size_t m_groups = 0;          // in the table now
    std::size_t m_repeated = 0;        // of them, groups of more than one window
    std::size_t m_repeatedWindows = 0; // windows in those groups
    std::size_t m_listed = 0;          // positions given room so far, of all tables
    std::size_t m_growths = 0;         // of this table
    repeatsDetail::SearchTrace* m_trace;
    bool m_intoTable = false; // a RepeatTable, not the compact form
    Found m_found;
    RepeatTable m_table;
    std::vector<std::size_t*> m_cursors; // where each entry of m_table takes its next position
};

} // namespace

FoundRepeats repeatsDetail::search(std::u32string_view text, std::size_t n,
                                   std::size_t slotsPerTable, SearchTrace* trace) {
    auto result = std::make_unique<FoundRepeats::Result>();
    result->text = text;
    result->n = n;
    if (n == 0 || n > text.size()) {
        return FoundRepeats(std::move(result));
    }
    // 32-bit positions halve the memory of the partitions and of the positions found; texts of
    // 4 G characters and more need 64.
    if (text.size() < std::numeric_limits<std::uint32_t>::max()) {
        result->found = RepeatSearch<std::uint32_t>(text, n, slotsPerTable, trace).find();
    } else {
        result->found = RepeatSearch<std::uint64_t>(text, n, slotsPerTable, trace).find();
    }
    return FoundRepeats(std::move(result));
}

RepeatTable repeatsDetail::findRepeats(std::u32string_view text, std::size_t n,
                                       std::size_t slotsPerTable, SearchTrace* trace) {
    if (n == 0 || n > text.size()) {
        return {};
    }
    if (text.size() < std::numeric_limits<std::uint32_t>::max()) {
        return RepeatSearch<std::uint32_t>(text, n, slotsPerTable, trace).findTable();
    }
    return RepeatSearch<std::uint64_t>(text, n, slotsPerTable, trace).findTable();
}

FoundRepeats::FoundRepeats(std::u32string_view text, std::size_t n)
    : FoundRepeats(repeatsDetail::search(text, n, kCachedSlots)) {}

FoundRepeats::FoundRepeats(std::unique_ptr<Result> result) : m_result(std::move(result)) {}
FoundRepeats::FoundRepeats(FoundRepeats&&) noexcept = default;
FoundRepeats& FoundRepeats::operator=(FoundRepeats&&) noexcept = default;
FoundRepeats::~FoundRepeats() = default;

bool FoundRepeats::empty() const {
    return std::visit([](const auto& found) { return found.entries.empty(); }, m_result->found);
}

RepeatTable FoundRepeats::table() const {
    const Result& result = *m_result;
    return std::visit(
        [&result](const auto& found) { return tableOf(result.text, result.n, found); },
        result.found);
}

RepeatTable findRepeats(std::u32string_view text, std::size_t n) {
    return repeatsDetail::findRepeats(text, n, kCachedSlots);
}

namespace {

constexpr std::u32string_view kBeforePosition = U" - ";
constexpr std::u32string_view kAfterEntry = U"  ;  ";

// What a box shows for a value: itself if Unicode has it, else U+FFFD.
constexpr char32_t shown(char32_t c) {
    return c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) ? 0xfffd : c;
}

// Units of one character in text of Char: UTF-16, or code points as they are.
template <typename Char> std::size_t unitsOf(char32_t c) {
    if constexpr (sizeof(Char) == sizeof(char16_t)) {
        return shown(c) >= 0x10000 ? 2 : 1;
    } else {
        return 1;
    }
}

std::size_t decimalDigits(std::size_t value) {
    // bit_width * log10(2), rounded down, is the count or one less; a power of ten decides.
    constexpr std::size_t powers[] = {1,
                                      10,
                                      100,
                                      1'000,
                                      10'000,
                                      100'000,
                                      1'000'000,
                                      10'000'000,
                                      100'000'000,
                                      1'000'000'000,
                                      10'000'000'000,
                                      100'000'000'000,
                                      1'000'000'000'000,
                                      10'000'000'000'000,
                                      100'000'000'000'000,
                                      1'000'000'000'000'000,
                                      10'000'000'000'000'000,
                                      100'000'000'000'000'000,
                                      1'000'000'000'000'000'000,
                                      10'000'000'000'000'000'000U};
    const auto guess = static_cast<std::size_t>(std::bit_width(value | 1) * 1233 >> 12);
    return guess + 1 - (value < powers[guess] ? 1 : 0);
}

template <typename Char> Char* writeSequence(Char* out, std::u32string_view sequence) {
    for (char32_t c : sequence) {
        if constexpr (sizeof(Char) == sizeof(char16_t)) {
            c = shown(c);
            if (c >= 0x10000) {
                *out++ = static_cast<Char>(0xd800 + ((c - 0x10000) >> 10));
                *out++ = static_cast<Char>(0xdc00 + (c & 0x3ff));
                continue;
            }
        }
        *out++ = static_cast<Char>(c);
    }
    return out;
}

template <typename Char> Char* writeText(Char* out, std::u32string_view ascii) {
    for (char32_t c : ascii) {
        *out++ = static_cast<Char>(c);
    }
    return out;
}

// Two digits at a time from the end: half the divisions.
template <typename Char> Char* writeDecimal(Char* out, std::size_t value) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    Char* const end = out + decimalDigits(value);
    Char* p = end;
    while (value >= 100) {
        const std::size_t pair = 2 * (value % 100);
        value /= 100;
        *--p = static_cast<Char>(pairs[pair + 1]);
        *--p = static_cast<Char>(pairs[pair]);
    }
    if (value >= 10) {
        *--p = static_cast<Char>(pairs[2 * value + 1]);
        *--p = static_cast<Char>(pairs[2 * value]);
    } else {
        *--p = static_cast<Char>(U'0' + value);
    }
    return end;
}

// One entry of the report, from its sequence and its positions (from 1, once `base` is added).
template <typename Char, typename Position>
std::size_t entryLength(std::u32string_view sequence, const Position* positions, std::size_t count,
                        std::size_t base) {
    std::size_t length = kAfterEntry.size() + count * kBeforePosition.size();
    for (char32_t c : sequence) {
        length += unitsOf<Char>(c);
    }
    for (std::size_t k = 0; k < count; ++k) {
        length += decimalDigits(positions[k] + base);
    }
    return length;
}

template <typename Char, typename Position>
Char* writeEntry(Char* out, std::u32string_view sequence, const Position* positions,
                 std::size_t count, std::size_t base) {
    out = writeSequence(out, sequence);
    for (std::size_t k = 0; k < count; ++k) {
        out = writeText(out, kBeforePosition);
        out = writeDecimal(out, positions[k] + base);
    }
    return writeText(out, kAfterEntry);
}

// Calls visit(sequence, positions, count, base) for each entry found, in order.
template <typename Visit> void forEachEntry(const FoundRepeats::Result& result, Visit&& visit) {
    std::visit(
        [&](const auto& found) {
            for (const auto& entry : found.entries) {
                visit(result.text.substr(entry.first, result.n),
                      found.positions.data() + (entry.end - entry.count), std::size_t{entry.count},
                      std::size_t{1});
            }
        },
        result.found);
}

} // namespace

template <typename Char> std::size_t reportLength(const RepeatTable& table) {
    std::size_t length = 0;
    for (const RepeatEntry& entry : table) {
        length +=
            entryLength<Char>(entry.sequence, entry.positions.data(), entry.positions.size(), 0);
    }
    return length;
}

template <typename Char> void writeReport(const RepeatTable& table, Char* out) {
    for (const RepeatEntry& entry : table) {
        out = writeEntry(out, entry.sequence, entry.positions.data(), entry.positions.size(), 0);
    }
}

template <typename Char> std::size_t FoundRepeats::reportLength() const {
    std::size_t length = 0;
    forEachEntry(*m_result, [&length](std::u32string_view sequence, const auto* positions,
                                      std::size_t count, std::size_t base) {
        length += entryLength<Char>(sequence, positions, count, base);
    });
    return length;
}

template <typename Char> void FoundRepeats::writeReport(Char* out) const {
    forEachEntry(*m_result, [&out](std::u32string_view sequence, const auto* positions,
                                   std::size_t count, std::size_t base) {
        out = writeEntry(out, sequence, positions, count, base);
    });
}

template std::size_t FoundRepeats::reportLength<char16_t>() const;
template std::size_t FoundRepeats::reportLength<char32_t>() const;
template void FoundRepeats::writeReport<char16_t>(char16_t*) const;
template void FoundRepeats::writeReport<char32_t>(char32_t*) const;
template std::size_t reportLength<char16_t>(const RepeatTable&);
template std::size_t reportLength<char32_t>(const RepeatTable&);
template void writeReport<char16_t>(const RepeatTable&, char16_t*);
template void writeReport<char32_t>(const RepeatTable&, char32_t*);

std::u16string formatRepeats(const RepeatTable& table) {
    std::u16string report(reportLength<char16_t>(table), u'\0');
    writeReport(table, report.data());
    return report;
}
