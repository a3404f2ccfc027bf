#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The core sees each box's text as code points, with every line break of a multi-line box as
// CR LF, as on Windows; the boxes keep UTF-16 and store a line break as U+2029 or U+2028.

// A single-line box's text as code points; surrogate pairs become one code point each.
std::u32string fromLineText(QStringView text);
QString toLineText(std::u32string_view field);

// A multi-line box's text (TextBox::text, which keeps no-break spaces) with each paragraph or
// line separator turned into CR LF.
std::u32string fromBoxText(QStringView rawText);

// Text for TextBox::replaceText or appendText: CR LF, and a lone CR or LF, become "\n", which
// the box turns into a paragraph separator.
QString toBoxText(std::u32string_view field);
