#include "cipher.h"

#include <vector>

namespace {

// Shift of a key letter: A leaves a letter as it is, Z moves it 25 places on.
constexpr unsigned char shiftOf(char32_t keyLetter) {
    return static_cast<unsigned char>((keyLetter | 0x20) - U'a');
}

} // namespace

std::u32string encryptVigenere(std::u32string_view plaintext, std::u32string_view key) {
    std::vector<unsigned char> shifts;
    shifts.reserve(key.size());
    for (char32_t k : key) {
        if (isCipherLetter(k)) {
            shifts.push_back(shiftOf(k));
        }
    }
    std::u32string cipher;
    if (shifts.empty()) {
        return cipher;
    }

    std::size_t letters = 0;
    for (char32_t c : plaintext) {
        letters += isCipherLetter(c) ? 1 : 0;
    }
    cipher.resize(letters);

    std::size_t out = 0;
    std::size_t g = 0;
    for (char32_t c : plaintext) {
        if (!isCipherLetter(c)) {
            continue; // skipped characters consume no key letter
        }
        unsigned s = shiftOf(c) + shifts[g];
        if (s >= 26) {
            s -= 26;
        }
        cipher[out++] = U'A' + s;
        if (++g == shifts.size()) {
            g = 0;
        }
    }
    return cipher;
}
