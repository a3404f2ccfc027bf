#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The positions of one entry, used like a std::vector<std::size_t>. Most entries of a search have
// two to four positions: those are kept inside the list itself, so that a table of thousands of
// entries is built and freed with a few allocations rather than one per entry. Only a list of more
// than kInline positions keeps them on the heap.
class PositionList {
public:
    using value_type = std::size_t;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = std::size_t&;
    using const_reference = const std::size_t&;
    using pointer = std::size_t*;
    using const_pointer = const std::size_t*;
    using iterator = std::size_t*;
    using const_iterator = const std::size_t*;

    static constexpr std::size_t kInline = 4;

    PositionList() noexcept {}
    PositionList(std::initializer_list<std::size_t> positions) {
        assign(positions.begin(), positions.end());
    }
    // Implicit: tests and tools build entries from the vectors they gather.
    PositionList(const std::vector<std::size_t>& positions) {
        assign(positions.begin(), positions.end());
    }
    template <std::forward_iterator Iterator> PositionList(Iterator first, Iterator last) {
        assign(first, last);
    }
    PositionList(const PositionList& other) { assign(other.begin(), other.end()); }
    PositionList(PositionList&& other) noexcept { take(other); }
    PositionList& operator=(const PositionList& other) {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    PositionList& operator=(PositionList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~PositionList() { release(); }

    // Replaces the positions with those of [first, last), counted first and written once. Where
    // they fit inside, room on the heap is given back.
    template <std::forward_iterator Iterator> void assign(Iterator first, Iterator last) {
        const auto count = static_cast<std::size_t>(std::distance(first, last));
        if (count <= kInline) {
            // Whole arrays, which copy without a call; [first, last) may be this list's own heap.
            Storage copied{};
            for (std::size_t k = 0; k < count; ++k, ++first) {
                copied.positions[k] = *first;
            }
            release();
            m_storage = copied;
            m_size = count;
        } else if (count <= capacity()) {
            std::copy(first, last, m_storage.heap.data); // within itself only forwards
            m_size = count | kOnHeap;
        } else {
            std::size_t* const heap = allocate(count);
            std::copy(first, last, heap);
            release();
            m_storage.heap = Heap{heap, count};
            m_size = count | kOnHeap;
        }
    }

    std::size_t size() const noexcept { return m_size & ~kOnHeap; }
    bool empty() const noexcept { return size() == 0; }
    std::size_t capacity() const noexcept { return onHeap() ? m_storage.heap.capacity : kInline; }

    std::size_t* data() noexcept { return onHeap() ? m_storage.heap.data : m_storage.positions; }
    const std::size_t* data() const noexcept {
        return onHeap() ? m_storage.heap.data : m_storage.positions;
    }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    std::size_t& operator[](std::size_t i) noexcept { return data()[i]; }
    const std::size_t& operator[](std::size_t i) const noexcept { return data()[i]; }
    std::size_t& front() noexcept { return data()[0]; }
    const std::size_t& front() const noexcept { return data()[0]; }
    std::size_t& back() noexcept { return data()[size() - 1]; }
    const std::size_t& back() const noexcept { return data()[size() - 1]; }

    // By value: the position may be one of this list's own, which growing moves.
    void push_back(std::size_t position) {
        const std::size_t count = size();
        if (count == capacity()) {
            reserve(2 * count);
        }
        data()[count] = position;
        ++m_size;
    }

    void reserve(std::size_t count) {
        if (count <= capacity()) {
            return;
        }
        std::size_t* const heap = allocate(count);
        std::copy(begin(), end(), heap);
        release();
        m_storage.heap = Heap{heap, count};
        m_size |= kOnHeap;
    }

    // New positions are 0.
    void resize(std::size_t count) {
        reserve(count);
        const std::size_t old = size();
        if (count > old) {
            std::fill(data() + old, data() + count, std::size_t{0});
        }
        m_size = count | (m_size & kOnHeap);
    }

    void clear() noexcept { m_size &= kOnHeap; }

    friend bool operator==(const PositionList& a, const PositionList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    struct Heap {
        std::size_t* data;
        std::size_t capacity;
    };

    // The top bit of m_size, which no count reaches, tells that the positions are on the heap.
    static constexpr std::size_t kOnHeap = ~(~std::size_t{0} >> 1);

    bool onHeap() const noexcept { return (m_size & kOnHeap) != 0; }

    static std::size_t* allocate(std::size_t count) {
        return std::allocator<std::size_t>().allocate(count);
    }

    // Gives the heap's room back, if any; the caller then sets m_size and the positions.
    void release() noexcept {
        if (onHeap()) {
            std::allocator<std::size_t>().deallocate(m_storage.heap.data, m_storage.heap.capacity);
        }
    }

    // Takes other's positions, leaving it empty where they were on the heap.
    void take(PositionList& other) noexcept {
        m_storage = other.m_storage;
        m_size = std::exchange(other.m_size, other.onHeap() ? 0 : other.m_size);
    }

    union Storage {
        std::size_t positions[kInline];
        Heap heap;
    };

    std::size_t m_size = 0; // with kOnHeap
    Storage m_storage{};
};

// One character sequence that occurs more than once, with the 1-based positions of all its
// occurrences in ascending order.
struct RepeatEntry {
    std::u32string sequence;
    PositionList positions;

    std::size_t count() const { return positions.size(); }
    bool operator==(const RepeatEntry&) const = default;
};

// Entries in the order of each sequence's first occurrence.
using RepeatTable = std::vector<RepeatEntry>;

// Every sequence of n consecutive characters that occurs at two or more positions of text,
// overlapping occurrences included, compared exactly code point by code point. Runs in time
// linear in the text (times n only where windows are equal, to confirm the match). n == 0 or
// n > text.size() finds nothing.
RepeatTable findRepeats(std::u32string_view text, std::size_t n);

// What findRepeats finds, kept as compact as the search leaves it: the positions of all entries in
// one array of 32-bit numbers, where a RepeatTable gives each entry a vector of 64-bit ones. The
// window's Search writes its report from this, in less than half the memory on a long text. It
// refers to the text, which must outlive it.
class FoundRepeats {
public:
    FoundRepeats(std::u32string_view text, std::size_t n);
    FoundRepeats(FoundRepeats&&) noexcept;
    FoundRepeats& operator=(FoundRepeats&&) noexcept;
    ~FoundRepeats();

    bool empty() const;
    RepeatTable table() const;
    // The report of table(), as reportLength() and writeReport() below give it.
    template <typename Char> std::size_t reportLength() const;
    template <typename Char> void writeReport(Char* out) const;

    struct Result; // the search's own
    explicit FoundRepeats(std::unique_ptr<Result> result);

private:
    std::unique_ptr<Result> m_result;
};

// The report as the window shows it: for each entry its sequence, then " - " and each position,
// then "  ;  ". An empty table gives an empty report. In UTF-16, as the boxes keep text; a value
// that is no Unicode character (a surrogate, or past U+10FFFF) is written as U+FFFD, as a box
// shows it.
std::u16string formatRepeats(const RepeatTable& table);

// The same report in units of Char: UTF-16 (char16_t) as formatRepeats writes it, or code points
// as they are (char32_t). Its length is known from the table before a unit is written, so that a
// report of millions of characters is written once, into room of exactly that length.
template <typename Char> std::size_t reportLength(const RepeatTable& table);
template <typename Char> void writeReport(const RepeatTable& table, Char* out);
