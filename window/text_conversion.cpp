#include "text_conversion.h"

#include "huge_pages.h"
#include "text_document.h"

namespace {
constexpr char16_t paragraphSeparator = 0x2029;
constexpr char16_t lineSeparator = 0x2028; // Shift+Enter in a multi-line box
} // namespace

std::u32string fromLineText(QStringView text) {
    return text.toString().toStdU32String();
}

QString toLineText(std::u32string_view field) {
    // Code point by code point: QString::fromUcs4 would drop a leading U+FEFF as a byte order
    // mark, and the box must show every character it was given.
    QString text;
    text.reserve(static_cast<qsizetype>(field.size()));
    for (char32_t c : field) {
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
            text += QChar(QChar::ReplacementCharacter);
        } else if (QChar::requiresSurrogates(c)) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(static_cast<char16_t>(c));
        }
    }
    return text;
}

std::u32string fromBoxText(QStringView rawText) {
    // One pass to size the result and one to fill it: a search report may hold millions of
    // characters, and the field is read before every command.
    const char16_t* const begin = rawText.utf16();
    const char16_t* const end = begin + rawText.size();
    std::size_t size = 0;
    for (const char16_t* from = begin; from != end; ++from) {
        if (*from == paragraphSeparator || *from == lineSeparator) {
            size += 2;
        } else if (!(QChar::isLowSurrogate(*from) && from != begin &&
                     QChar::isHighSurrogate(from[-1]))) {
            ++size;
        }
    }
    std::u32string field;
    field.reserve(size);
    preferHugePages(field.data(), size * sizeof(char32_t));
    field.resize(size);
    char32_t* to = field.data();
    for (const char16_t* from = begin; from != end;) {
        const char16_t c = *from++;
        if (c == paragraphSeparator || c == lineSeparator) {
            *to++ = U'\r';
            *to++ = U'\n';
        } else if (QChar::isHighSurrogate(c) && from != end && QChar::isLowSurrogate(*from)) {
            *to++ = QChar::surrogateToUcs4(c, *from++);
        } else if (QChar::isSurrogate(c)) {
            *to++ = QChar::ReplacementCharacter; // as QString::toUcs4 reads a lone half
        } else {
            *to++ = c;
        }
    }
    return field;
}

QString toBoxText(std::u32string_view field) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == U'\r' && i + 1 < field.size() && field[i + 1] == U'\n') {
            ++i;
        }
        units += QChar::requiresSurrogates(field[i]) && field[i] <= 0x10ffff ? 2 : 1;
    }
    // With the room the box keeps beyond a text, so that it takes this one without a copy.
    QString text;
    text.reserve(static_cast<qsizetype>(units) +
                 TextDocument::roomFor(static_cast<qsizetype>(units)));
    text.resize(static_cast<qsizetype>(units));
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char32_t c = field[i];
        if (c == U'\r') {
            if (i + 1 < field.size() && field[i + 1] == U'\n') {
                ++i;
            }
            *to++ = u'\n';
        } else if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
            *to++ = QChar::ReplacementCharacter;
        } else if (QChar::requiresSurrogates(c)) {
            *to++ = QChar::highSurrogate(c);
            *to++ = QChar::lowSurrogate(c);
        } else {
            *to++ = static_cast<char16_t>(c);
        }
    }
    return text;
}
