// encryptVigenere on arbitrary plaintexts and keys: one capital per ASCII letter of the
// plaintext and nothing else, each the tabula recta's letter for its key letter, and the key's
// complement deciphers the output back to the plaintext's letters.

#include "cipher.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ASCII as it is, so that letters are common; a lead byte from 0x80 starts a wider character.
char32_t decodeChar(ByteReader& in) {
    const std::uint8_t b = in.byte();
    if (b < 0x80) {
        return b;
    }
    if (b >= 0xF0) {
        return in.codeUnit32();
    }
    const std::uint32_t high = b & 0x1fu;
    const std::uint32_t mid = in.byte();
    return static_cast<char32_t>((high << 16) | (mid << 8) | in.byte());
}

int shiftOf(char32_t letter) {
    return static_cast<int>((letter | 0x20) - U'a');
}

char32_t capital(char32_t letter) {
    return U'A' + static_cast<char32_t>(shiftOf(letter));
}

// Each key letter replaced by the one that undoes its shift, in the same case; the rest is kept
// in place, since it must be ignored either way.
std::u32string complementKey(std::u32string_view key) {
    std::u32string complement(key);
    for (char32_t& c : complement) {
        if (isCipherLetter(c)) {
            const char32_t base = (c >= U'a') ? U'a' : U'A';
            c = base + static_cast<char32_t>((26 - shiftOf(c)) % 26);
        }
    }
    return complement;
}

std::string context(std::u32string_view plaintext, std::u32string_view key) {
    return "plaintext " + describe(plaintext) + ", key " + describe(key);
}

} // namespace

// First byte: the key's length in characters; then the key's characters, then the plaintext's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::size_t keyLength = in.byte();
    std::u32string key;
    while (key.size() < keyLength && !in.empty()) {
        key += decodeChar(in);
    }
    std::u32string plaintext;
    while (!in.empty()) {
        plaintext += decodeChar(in);
    }

    std::vector<int> shifts;
    for (char32_t c : key) {
        if (isCipherLetter(c)) {
            shifts.push_back(shiftOf(c));
        }
    }
    std::u32string letters; // the plaintext's letters in capitals
    for (char32_t c : plaintext) {
        if (isCipherLetter(c)) {
            letters += capital(c);
        }
    }

    const std::u32string cipher = encryptVigenere(plaintext, key);
    if (shifts.empty()) {
        if (!cipher.empty()) {
            fail("output for a key without letters: " + context(plaintext, key));
        }
        return 0;
    }
    if (cipher.size() != letters.size()) {
        fail("output of " + std::to_string(cipher.size()) + " characters for " +
             std::to_string(letters.size()) + " letters: " + context(plaintext, key));
    }
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        const int expected = (shiftOf(letters[i]) + shifts[i % shifts.size()]) % 26;
        if (cipher[i] != U'A' + static_cast<char32_t>(expected)) {
            fail("wrong cipher letter at " + std::to_string(i + 1) + " in " + describe(cipher) +
                 ": " + context(plaintext, key));
        }
    }

    const std::u32string back = encryptVigenere(cipher, complementKey(key));
    if (back != letters) {
        fail("the complement key gives " + describe(back) + " back: " + context(plaintext, key));
    }
    return 0;
}
