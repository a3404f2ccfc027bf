#include "text_conversion.h"

namespace {
constexpr char32_t paragraphSeparator = 0x2029;
constexpr char32_t lineSeparator = 0x2028; // Shift+Enter in a QPlainTextEdit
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
    const std::u32string ucs4 = fromLineText(rawText);
    std::u32string field;
    field.reserve(ucs4.size());
    for (char32_t c : ucs4) {
        if (c == paragraphSeparator || c == lineSeparator) {
            field += U"\r\n";
        } else {
            field += c;
        }
    }
    return field;
}

QString toBoxText(std::u32string_view field) {
    std::u32string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == U'\r') {
            if (i + 1 < field.size() && field[i + 1] == U'\n') {
                ++i;
            }
            text += U'\n';
        } else {
            text += field[i];
        }
    }
    return toLineText(text);
}
