#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Reads a fuzzer's bytes front to back; past the end it gives zeros, so a decoder never has to
// check the length in the middle of a character.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    std::size_t remaining() const { return empty() ? 0 : m_size - m_pos; }

    std::uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }

    // Any 21-bit value: every code point, surrogates included, and a little beyond U+10FFFF.
    char32_t codePoint21() {
        const std::uint32_t high = byte() & 0x1fu;
        const std::uint32_t mid = byte();
        return static_cast<char32_t>((high << 16) | (mid << 8) | byte());
    }

    // Any 32-bit value; the core takes whatever a std::u32string can hold.
    char32_t codeUnit32() {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            value = (value << 8) | byte();
        }
        return static_cast<char32_t>(value);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Code points for a failure message: readable whatever the text holds.
inline std::string describe(std::u32string_view text) {
    std::string out = "\"";
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7f && c != U'"' && c != U'\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\" (" + std::to_string(text.size()) + " characters)";
}

// UTF-16 units for a failure message, each shown as a code point would be.
inline std::string describe(std::u16string_view text) {
    return describe(std::u32string(text.begin(), text.end()));
}

// A failed check ends the run with the reason; libFuzzer then keeps the input as a crash file.
[[noreturn]] inline void fail(const std::string& reason) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", reason.c_str());
    std::fflush(stderr);
    std::abort();
}
