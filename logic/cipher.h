#pragma once

#include <string>
#include <string_view>

// Only the 52 ASCII letters take part in the cipher; letters with diacritics do not.
constexpr bool isCipherLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Enciphers the ASCII letters of plaintext with the Vigenere table and drops every other
// character. The key is used cyclically, one key letter per enciphered letter; small letters
// count as their capitals. Key characters that are not ASCII letters are ignored, so a key
// without any letter gives an empty result. The result holds capital letters only.
std::u32string encryptVigenere(std::u32string_view plaintext, std::u32string_view key);
