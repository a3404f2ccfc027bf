/*
 * Checks the letter-only Vigenère encryption and the letter test it rests on. A table of named
 * cases runs as parameterized tests, one loop tries every capital key letter against every capital
 * plaintext letter, and another sweeps isCipherLetter over the first 0x400 codes.
 */
#include "cipher.h"
#include "fake_services.h"

#include <gtest/gtest.h>

namespace {

struct CipherCase {
    const char* name;
    std::u32string_view plaintext;
    std::u32string_view key;
    std::u32string_view cipher;
};

// Worked case KeyLettersCycle: a+B=B, b+C=D, the space is skipped, c+B=D, d+C=F. A skipped
// character uses up no key letter, so the key keeps cycling B, C over letters only.
const CipherCase cipherCases[] = {
    {"KeyAKeepsLettersAsCapitals", U"Hello World", U"A", U"HELLOWORLD"},
    {"ZWithZGivesY", U"ZZ", U"Z", U"YY"},
    {"KeyBShiftsByOne", U"AZaz", U"B", U"BABA"},
    {"KeyLettersCycle", U"ab cd", U"BC", U"BDDF"},
    {"SmallAndCapitalLettersAgree", U"vigenere", U"LEMON", U"GMSSAPVQ"},
    {"SmallKeyLettersCountAsCapitals", U"VIGENERE", U"lemon", U"GMSSAPVQ"},
    {"SkippedCharactersConsumeNoKeyLetter", U"a1b\r\nc d!", U"BC", U"BDDF"},
    {"DiacriticsDigitsAndLineBreaksVanish", U"Ahoj, svet! 123\r\nčau", U"B", U"BIPKTWFUBV"},
    {"SixCharactersBetweenZAndaAreSkipped", U"[\\]^_`@{", U"B", U""},
    {"NoLetters", U"123 ... ľščťžýáíé", U"KEY", U""},
    {"EmptyPlaintext", U"", U"KEY", U""},
    {"NonLetterKeyCharactersAreIgnored", U"abc", U"1B-", U"BCD"},
    {"KeyWithoutLettersGivesNothing", U"abc", U"12 ", U""},
    {"EmojiAndSurrogateRangeSkipped", U"a\U0001F600b\uD7FFc", U"A", U"ABC"},
    {"KeyLongerThanText", U"AAA", U"BCDEFG", U"BCD"},
};

// gtest finds this overload by argument lookup and prints a failing case by its name.
void PrintTo(const CipherCase& c, std::ostream* os) {
    *os << c.name;
}

class EncryptVigenere : public testing::TestWithParam<CipherCase> {};

TEST_P(EncryptVigenere, GivesTheTableLetters) {
    const CipherCase& c = GetParam();
    EXPECT_EQ(utf8(encryptVigenere(c.plaintext, c.key)), utf8(c.cipher));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncryptVigenere, testing::ValuesIn(cipherCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncryptVigenere, WholeTabulaRecta) {
    // Row k, column p of the table is the letter (p + k) mod 26 places after A.
    for (char32_t k = U'A'; k <= U'Z'; ++k) {
        for (char32_t p = U'A'; p <= U'Z'; ++p) {
            // For k='C' and p='Y': (24 + 2) % 26 = 0, so the expected letter is 'A', wrapping
            // round the alphabet.
            const char32_t expected = U'A' + (p - U'A' + k - U'A') % 26;
            EXPECT_EQ(encryptVigenere(std::u32string(1, p), std::u32string(1, k)),
                      std::u32string(1, expected));
        }
    }
}

TEST(IsCipherLetter, OnlyTheFiftyTwoAsciiLetters) {
    for (char32_t c = 0; c < 0x400; ++c) {
        // 65 to 90 are 'A' to 'Z' and 97 to 122 are 'a' to 'z', so the six codes 91 to 96 between
        // them and every letter with a diacritic above 127 are expected to be refused.
        const bool expected = (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
        EXPECT_EQ(isCipherLetter(c), expected) << "code " << static_cast<unsigned>(c);
    }
    // Its low 16 bits are 0x41, so a letter test that looked only at those bits would wrongly
    // accept it.
    EXPECT_FALSE(isCipherLetter(U'\U00010041')); // 'A' in its low 16 bits
}

} // namespace
