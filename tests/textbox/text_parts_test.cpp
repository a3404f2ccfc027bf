// The multi-line box's parts without its widget: line breaking with made-up widths, grapheme
// clusters and sentences, the bounded edit history, and the line table kept up to date edit by
// edit.

#include "line_breaker.h"
#include "text_boundaries.h"
#include "text_document.h"
#include "text_layout.h"

#include <QFont>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>

#include <vector>

using Starts = std::vector<linebreak::Index>;
// Registering the vector type lets QTest::addColumn and QFETCH carry expected line starts as a
// column; Range below is registered for the same reason.
Q_DECLARE_METATYPE(Starts)
Q_DECLARE_METATYPE(boundaries::Range)

namespace {
// Every character 10 pixels wide but for the ones named: five to a line of 50.
double testAdvance(char32_t c) {
    // With the 50-pixel width the tests set, five default characters fill a line exactly, so a
    // sixth must start the next one. The emoji counts as two of them, and the two zero-width
    // characters let runs reach any length without using up width.
    switch (c) {
    case 0x1F600: // an emoji, twice as wide
        return 20;
    case 0x200B: // zero-width space
    case 0x2060: // word joiner
        return 0;
    default:
        return 10;
    }
}

// The italic f's and the hooked f's ink reach 5 pixels past their advance.
double testOverhang(char32_t c) {
    // Only these two characters overhang. With 'f' at 40..50 its ink reaches 55, past a 50-pixel
    // edge. At 30..40 it reaches 45, which still fits.
    return c == U'f' || c == 0x192 ? 5 : 0;
}

// The start list is seeded with 0 because the first line always starts at the text's start;
// breakLines only appends the later starts.
Starts breakAll(const QString& text, linebreak::Geometry geometry) {
    // The largest value testOverhang returns is 5, so this reach covers every overhang the breaker
    // can meet.
    geometry.inkReach = 5; // as the layout sets it from the font: the most testOverhang gives
    Starts starts{0};
    // The QString's UTF-16 units are viewed as char16_t without copying, and the length is counted
    // in those units. All indices in the expected lists are therefore UTF-16 offsets, not code
    // points.
    linebreak::breakLines(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                              static_cast<std::size_t>(text.size())),
                          0, geometry, testAdvance, boundaries::Graphemes{text}, starts,
                          testOverhang);
    return starts;
}

// Where Qt's own layout starts each line of text at this width.
Starts qtLineStarts(const QString& text, const QFont& font, const QTextOption& option, int width) {
    // Caching is enabled and each line gets the same width as it is created. Lines are taken until
    // Qt reports an invalid one, and only each line's textStart is recorded.
    QTextLayout qt(text, font);
    qt.setTextOption(option);
    qt.setCacheEnabled(true);
    Starts starts;
    qt.beginLayout();
    for (QTextLine line = qt.createLine(); line.isValid(); line = qt.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    qt.endLayout();
    return starts;
}
} // namespace

class TextPartsTest : public QObject {
    Q_OBJECT

private slots:
    void lineBreaking_data();
    void lineBreaking();
    void breaksAsQtLayout();
    void widthsAsQtDraws_data();
    void widthsAsQtDraws();
    void graphemeClusters_data();
    void graphemeClusters();
    void flagsPairFromTheRunsStart();
    void sentences_data();
    void sentences();
    void historyBudget_data();
    void historyBudget();
    void lineTableFollowsEdits();
};

void TextPartsTest::lineBreaking_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Starts>("starts");
    QTest::addColumn<double>("tabStop");
    // A maximum length of 99 exceeds every text in these rows, so only rows with a smaller value
    // are cut by length.
    QTest::addColumn<int>("maxLength");
    // Five ten-pixel characters to a line.
    QTest::newRow("words wrap after their space") << "AAA BBB CCC" << Starts{0, 4, 8} << 80.0 << 99;
    // Twelve letters with no break opportunity: cut after each fifth, at 5 and 10.
    QTest::newRow("a run without white space wraps anywhere")
        << "AAAAAAAAAAAA" << Starts{0, 5, 10} << 80.0 << 99;
    // Five letters fill 50 pixels, and the five spaces after them hang past the edge rather than
    // wrapping, so B begins at 10.
    QTest::newRow("a full line's spaces hang past the edge")
        << "AAAAA     B" << Starts{0, 10} << 80.0 << 99;
    // "AB " takes 30 pixels, and the 80-pixel word cannot fit after it, so it moves to 3. Alone it
    // still overflows and is cut anywhere, at 8.
    QTest::newRow("a long word after a short one starts its own line")
        << "AB CDEFGHIJ" << Starts{0, 3, 8} << 80.0 << 99;
    // Neither space offers a break, so these rows fall back to a cut anywhere at 5, as an unbroken
    // run would.
    QTest::newRow("no-break space is no break") << "AAA\u00a0BBB" << Starts{0, 5} << 80.0 << 99;
    QTest::newRow("figure space is no break") << "AAA\u2007BBB" << Starts{0, 5} << 80.0 << 99;
    // The zero-width space adds no width, and the break after it puts BBB at 4, since 30+30
    // exceeds 50.
    QTest::newRow("zero-width space is a break") << "AAA\u200bBBB" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("paragraph separator ends a line") << "AB\u2029CD" << Starts{0, 3} << 80.0 << 99;
    QTest::newRow("line separator ends a line") << "AB\u2028CD" << Starts{0, 3} << 80.0 << 99;
    // Two separators in a row give two empty lines, starting at 1 and 2.
    QTest::newRow("empty lines") << "\u2029\u2029A" << Starts{0, 1, 2} << 80.0 << 99;
    // A start equal to the text's size (3 here) stands for the empty line after a trailing
    // separator.
    QTest::newRow("a final separator leaves an empty last line")
        << "AB\u2029" << Starts{0, 3} << 80.0 << 99;
    // A ends at 10 and the tab jumps to 30. "BCD" would end at 60, so the line breaks after the
    // tab, at 2.
    QTest::newRow("a tab goes to the next stop") << "A\tBCD" << Starts{0, 2} << 30.0 << 99;
    // "AAA" ends at 30, which is past the stop at 20, so the tab goes to 40, not 60. B then ends
    // at 50 and fits.
    QTest::newRow("a tab goes to the stop, not a stop further")
        << "AAA\tB" << Starts{0} << 20.0 << 99;
    // AAAA ends at 40 and the tab would reach 80. Because a separator follows, the line still ends
    // only after the separator, at 6.
    QTest::newRow("a tab past the edge at a paragraph's end adds no line")
        << "AAAA\t\u2029B" << Starts{0, 6} << 80.0 << 99;
    QTest::newRow("a tab past the edge inside a paragraph ends its line")
        << "AAAA\tB" << Starts{0, 5} << 80.0 << 99;
    QTest::newRow("ideographic space is a break") << "AAA\u3000BBB" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("ideographic spaces hang past the edge as spaces do")
        << "AAAAA\u3000\u3000B" << Starts{0, 7} << 80.0 << 99;
    // "AAA" ends at 30, only 0.1 short of the stop at 30.1. That is less than 30.1/128 ≈ 0.235, so
    // the tab goes on to 60.2, past the edge, and B moves to 4.
    QTest::newRow("a tab less than a 128th of a stop before it goes on to the next")
        << "AAA\tB" << Starts{0, 4} << 30.1 << 99;
    // A gap of 0.18 against 30.18/128 ≈ 0.236 is still under the threshold, so the tab skips to
    // the next stop.
    QTest::newRow("a tab about a 170th of a stop before it goes on to the next too")
        << "AAA\tB" << Starts{0, 4} << 30.18 << 99;
    // Here the gap of 0.3 exceeds 30.3/128 ≈ 0.237. The tab stops at 30.3, and B ends at 40.3,
    // within the line.
    QTest::newRow("a tab more than a 128th of a stop before it stops there")
        << "AAA\tB" << Starts{0} << 30.3 << 99;
    // The line separator ends "AB" at 3, and the paragraph separator at 3 forms a line of its own
    // before C at 4.
    QTest::newRow("an empty line between a line and a paragraph separator")
        << "AB\u2028\u2029C" << Starts{0, 3, 4} << 80.0 << 99;
    // "AB " is 30 pixels and "CDEF" would add 40, so the word moves to 3. Its line then ends after
    // the line separator, at 8.
    QTest::newRow("the word before a line separator wraps as any other")
        << "AB CDEF\u2028G" << Starts{0, 3, 8} << 80.0 << 99;
    // Ten word joiners of width zero never fill the width, so only the length cap of 4 cuts them,
    // at 4 and 8.
    QTest::newRow("zero-width characters are cut at the maximum length")
        << QString(10, QChar(0x2060)) << Starts{0, 4, 8} << 80.0 << 4;
    QTest::newRow("empty") << "" << Starts{0} << 80.0 << 99;
    // AAAA ends at 40 and f's advance ends at 50, but its ink would reach 55, so f starts the next
    // line at 4.
    QTest::newRow("a letter whose ink reaches past the edge starts the next line")
        << "AAAAfAAAA" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("so does any character's") << "AAAA\u0192AAAA" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("ink that reaches past its advance but not the edge")
        << "AAAfAAAA" << Starts{0, 5} << 80.0 << 99;
    // Three letters are only 30 pixels, yet the cap of 3 units cuts at 3, 6 and 9.
    QTest::newRow("letters are cut at the maximum length too")
        << "ABCDEFGHIJ" << Starts{0, 3, 6, 9} << 80.0 << 3;
    QTest::newRow("punctuation and digits fill a line as letters do")
        << "a1!~}(Z9#." << Starts{0, 5} << 80.0 << 99;
    // A cut in a run without white space comes before the cluster that does not fit whole.
    QTest::newRow("a surrogate pair is not split")
        << "AAAA\U0001F600B" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("a combining mark stays with its letter")
        << "AAAAe\u0301B" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("a zero-width joiner keeps an emoji sequence whole")
        << "AAAA\U0001F468\u200D\U0001F469" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("a Hebrew dagesh stays with its letter")
        << "AAAA\u05D1\u05BC" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("a Devanagari vowel sign stays with its consonant")
        << "AAAA\u0915\u093F" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("an Arabic fatha stays with its letter")
        << "AAAA\u0628\u064E" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("an emoji skin tone stays with its emoji")
        << "AAAA\U0001F44D\U0001F3FD" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("a flag's two letters stay together")
        << "AAAA\U0001F1F8\U0001F1F0" << Starts{0, 4} << 80.0 << 99;
    QTest::newRow("Hangul jamo stay one syllable")
        << "AAAA\u1100\u1161\u11A8" << Starts{0, 4} << 80.0 << 99;
    // The e and its five marks take units 1..6 and 60 pixels, more than a line. The cluster gets a
    // line of its own from 1 and is not cut, and B follows at 7.
    QTest::newRow("a cluster wider than a line goes whole on one")
        << "Ae\u0301\u0301\u0301\u0301\u0301B" << Starts{0, 1, 7} << 80.0 << 99;
    // The cluster e plus two marks takes units 3..5, so a cut at the cap of 4 would fall inside
    // it; the line ends at 3 instead.
    QTest::newRow("the maximum length does not split a cluster")
        << "AAAe\u0301\u0301" << Starts{0, 3} << 80.0 << 4;
    // Break opportunities other than white space: the word after one that does not fit starts
    // the next line whole.
    QTest::newRow("after a hyphen") << "AB-CDEFG" << Starts{0, 3} << 80.0 << 99;
    QTest::newRow("after a slash") << "AB/CDEFG" << Starts{0, 3} << 80.0 << 99;
    QTest::newRow("after an em dash") << "AB\u2014CDEFG" << Starts{0, 3} << 80.0 << 99;
    // No break follows this hyphen, so the run is cut anywhere, at 5.
    QTest::newRow("not after a hyphen before a digit") << "AB-345678" << Starts{0, 5} << 80.0 << 99;
    QTest::newRow("not before a closing bracket or a full stop")
        << "ABCDE).GH" << Starts{0, 5} << 80.0 << 99;
    // A and the ideograph take 20 pixels and "BCDEF" 50, so the break after the ideograph, at 2,
    // is taken.
    QTest::newRow("before and after an ideograph") << "A\u4E00BCDEF" << Starts{0, 2} << 80.0 << 99;
    // The five syllables form one unbroken 50-pixel run, and it goes whole to the line after the
    // space, at 2.
    QTest::newRow("Hangul syllables only at white space")
        << "A \uAC00\uAC01\uAC02\uAC03\uAC04" << Starts{0, 2} << 80.0 << 99;
    QTest::newRow("no break at a control character")
        << "AB\u0001CDEFG" << Starts{0, 5} << 80.0 << 99;
    // The second paragraph starts at 5. There its comma gets a line alone, "9ABCD" is cut anywhere
    // at 11, and the first paragraph's characters do not shape these breaks.
    QTest::newRow("a paragraph's rules start at the paragraph")
        << "B\u0165\u03015\u2029,9ABCDEF" << Starts{0, 5, 6, 11} << 80.0 << 99;
    // "ABCD-" fills 50 pixels and the space after it hangs, so EF starts at 6.
    QTest::newRow("a hyphen followed by white space") << "ABCD- EF" << Starts{0, 6} << 80.0 << 99;
}

// The 50-pixel width is what every row's traced numbers assume: five default characters to a line.
void TextPartsTest::lineBreaking() {
    QFETCH(QString, text);
    QFETCH(Starts, starts);
    QFETCH(double, tabStop);
    QFETCH(int, maxLength);
    linebreak::Geometry geometry;
    geometry.width = 50;
    geometry.tabStop = tabStop;
    geometry.maxLength = maxLength;
    QCOMPARE(breakAll(text, geometry), starts);
}

// Random lines of many kinds of characters, broken by the layout and by Qt's layout set up as a
// plain-text box sets it up: the same lines.
void TextPartsTest::breaksAsQtLayout() {
    // The pieces mix letters of different widths, white space, tabs, punctuation, control
    // characters, marks, ideographs, astral characters and a noncharacter. Random joins of them
    // cover break rules between many pairs of classes.
    const QString pieces[] = {
        QStringLiteral("a"),
        QStringLiteral("WORD"),
        QStringLiteral("ilj"),
        QStringLiteral(" "),
        QStringLiteral("  "),
        QStringLiteral("\t"),
        QStringLiteral("-"),
        QStringLiteral("/"),
        QStringLiteral("."),
        QStringLiteral(","),
        QStringLiteral("!?"),
        QStringLiteral(":;"),
        QStringLiteral("\""),
        QStringLiteral("'"),
        QStringLiteral("\u201E\u201C"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("[]"),
        QStringLiteral("{"),
        QStringLiteral("12"),
        QStringLiteral("7"),
        QStringLiteral("%"),
        QStringLiteral("$"),
        QStringLiteral("#&*+=<>|~^_@\\`"),
        QStringLiteral("\u2014"),
        QStringLiteral("\u2013"),
        QStringLiteral("\u2026"),
        QStringLiteral("\u00A0"),
        QStringLiteral("\u200B"),
        QStringLiteral("\u2028"),
        QStringLiteral("\u0001"),
        QStringLiteral("\u0007\u001B"),
        QStringLiteral("\u007F"),
        QStringLiteral("\u0085"),
        QStringLiteral("\u009F"),
        QStringLiteral("e\u0301"),
        QStringLiteral("a\u0323\u0302\u0301"),
        QStringLiteral("\u0308\u0308"),
        QStringLiteral("\u010D\u00F4\u013E"),
        QStringLiteral("\u4E00\u4E8C"),
        QStringLiteral("\u3001"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("\U0001D538"),
        QStringLiteral("\uFDD0"),
        QStringLiteral("\u2060"),
    };
    // The same font and style strategy are given to both layouts, so any difference in line starts
    // comes from breaking, not from glyph widths.
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleStrategy(QFont::PreferNoShaping);
    QString text;
    // The layout is built once on this string. Each round refills the string in place and then
    // calls relayoutAll, so each round's lines are broken from that round's text.
    TextLayout layout(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Qt's tab stops are set to the layout's own distance; otherwise the two layouts would place
    // tabs at different points.
    option.setTabStopDistance(TextLayout::tabStop);
    // The fixed seed makes the 3000 texts the same on each run, so a failing text can be run
    // again.
    QRandomGenerator random(17);
    for (int round = 0; round < 3000; ++round) {
        text.clear();
        // bounded excludes its upper bound, so each text has 1 to 39 pieces and each width below
        // is 30 to 299 pixels.
        for (int n = random.bounded(1, 40); n > 0; --n) {
            text += pieces[random.bounded(int(std::size(pieces)))];
        }
        const int width = random.bounded(30, 300);
        layout.setWidth(width);
        layout.relayoutAll();
        const Starts expected = qtLineStarts(text, font, option, width);
        // On a mismatch the message shows the width, the text, its UTF-8 bytes in hex (many pieces
        // are invisible) and both lists of starts.
        if (layout.lineStarts() != expected) {
            const auto list = [](const Starts& starts) {
                QStringList numbers;
                for (const auto start : starts) {
                    numbers << QString::number(start);
                }
                return numbers.join(u' ');
            };
            QFAIL(qPrintable(QStringLiteral("width %1, \"%2\" (%3): %4 where Qt has %5")
                                 .arg(width)
                                 .arg(text, QString::fromLatin1(text.toUtf8().toHex()),
                                      list(layout.lineStarts()), list(expected))));
        }
    }
}

// Characters that the font has no glyph for are as wide as Qt's layout draws them, not as wide
// as the box the metrics give a missing glyph: no line runs past the edge, and where the
// layout's widths do not depend on the neighbours, the lines are Qt's.
void TextPartsTest::widthsAsQtDraws_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sameLines");
    // 1100 control characters come first, so even if they were given width, a long run of them
    // would be measured before the ordinary characters after it.
    QTest::newRow("control characters are drawn as nothing")
        << QString(1100, QChar(0x0001)) + QStringLiteral("\u0007\u001B\u007F\u0085\u009F abc")
        << true;
    QTest::newRow("noncharacters are drawn as nothing")
        << QStringLiteral("ab\uFDD0\uFDD1").repeated(200) << true;
    QTest::newRow("Thai without a font")
        << QStringLiteral(
               "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A "
               "\u0E22\u0E34\u0E19\u0E14\u0E35\u0E15\u0E49\u0E2D\u0E19\u0E23\u0E31\u0E1A ")
               .repeated(12)
        << true;
    // Shaped in context, a vowel sign without a font is narrower than alone: lines may end
    // earlier than Qt's, never later.
    QTest::newRow("Devanagari without a font")
        << QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F"
                          "\u092F\u093E \u0939\u093F\u0928\u094D\u0926\u0940 ")
               .repeated(12)
        << false;
    // The 40 repeats make the text much longer than one phrase, so break rules are applied across
    // the whole run, not only near its start.
    QTest::newRow("prose with hyphens and slashes, longer than a window of the rules")
        << QStringLiteral("well-known and/or self-evident (e.g. 12-34) \u2014 yes/no. ")
               .repeated(40)
        << true;
    QTest::newRow("accents over Latin letters take no room")
        << QStringLiteral("e\u0301\u0323a\u0308 ").repeated(60) << true;
}

// Each line's own text is laid out again by Qt on a single unwrapped line. Its drawn width must
// not exceed the box's width.
void TextPartsTest::widthsAsQtDraws() {
    QFETCH(QString, text);
    QFETCH(bool, sameLines);
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleStrategy(QFont::PreferNoShaping);
    const int width = 371;
    TextLayout layout(text);
    layout.setFont(font);
    layout.setWidth(width);
    // The line's text runs from its start to lineTextEnd and is then trimmed. Spaces that hang
    // past the edge are meant to overflow, so they are kept out of the measured width.
    for (qsizetype line = 0; line < layout.lineCount(); ++line) {
        const qsizetype start = layout.lineStart(line);
        QTextLayout drawn(text.mid(start, layout.lineTextEnd(line) - start).trimmed(), font);
        drawn.beginLayout();
        const QTextLine textLine = drawn.createLine();
        drawn.endLayout();
        QVERIFY2(textLine.naturalTextWidth() <= width,
                 qPrintable(
                     QStringLiteral("line %1: %2 px").arg(line).arg(textLine.naturalTextWidth())));
    }
    // Line starts are compared only where the row says the layout's widths match Qt's. No row
    // contains a tab, so the option here sets none.
    if (sameLines) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(layout.lineStarts(), qtLineStarts(text, font, option, width));
    }
}

void TextPartsTest::graphemeClusters_data() {
    QTest::addColumn<QString>("cluster");
    QTest::newRow("letter with two accents") << "e\u0301\u0323";
    QTest::newRow("letter with six stacked marks") << "a\u0308\u0323\u0330\u0331\u0304\u0306";
    QTest::newRow("cedilla") << "c\u0327";
    QTest::newRow("grave, the first combining mark") << "e\u0300";
    QTest::newRow("Hebrew letter with dagesh") << "\u05D1\u05BC";
    QTest::newRow("Devanagari consonant with vowel sign") << "\u0915\u093F";
    QTest::newRow("Arabic letter with fatha") << "\u0628\u064E";
    QTest::newRow("emoji with skin tone") << "\U0001F44D\U0001F3FD";
    QTest::newRow("flag") << "\U0001F1F8\U0001F1F0";
    QTest::newRow("Hangul jamo") << "\u1100\u1161\u11A8";
    QTest::newRow("family joined by zero-width joiners")
        << "\U0001F468\u200D\U0001F469\u200D\U0001F466";
    QTest::newRow("CR LF") << "\r\n";
}

// Each cluster between two letters: a move steps over it whole, and inside it is no boundary.
void TextPartsTest::graphemeClusters() {
    // The cluster is placed between "ab" and "cd", so it starts at 2 and ends at 2 plus its length
    // in UTF-16 units.
    QFETCH(QString, cluster);
    const QString text = QStringLiteral("ab") + cluster + QStringLiteral("cd");
    const qsizetype start = 2;
    const qsizetype end = start + cluster.size();
    QCOMPARE(boundaries::nextGrapheme(text, start), end);
    QCOMPARE(boundaries::previousGrapheme(text, end), start);
    // From inside "ab" the next boundary is the cluster's start; from end+1, one unit into "cd",
    // the previous boundary is the cluster's end.
    QCOMPARE(boundaries::nextGrapheme(text, start - 1), start);
    QCOMPARE(boundaries::previousGrapheme(text, end + 1), end);
    QVERIFY(boundaries::isGraphemeBoundary(text, start));
    QVERIFY(boundaries::isGraphemeBoundary(text, end));
    // For a one-code-unit pair such as CR LF the only interior index is 3. At each interior index,
    // startAtOrBefore and endAfter must both point to the cluster's own bounds.
    for (qsizetype inside = start + 1; inside < end; ++inside) {
        QVERIFY2(!boundaries::isGraphemeBoundary(text, inside),
                 qPrintable(QString::number(inside)));
        const boundaries::Graphemes graphemes{text};
        QCOMPARE(graphemes.startAtOrBefore(inside), start);
        QCOMPARE(graphemes.endAfter(inside), end);
    }
}

// A run of flags longer than the window looked at: the letters still pair from the run's start.
void TextPartsTest::flagsPairFromTheRunsStart() {
    // Each regional indicator is a surrogate pair, so each flag is 4 UTF-16 units; 20 repeats give
    // 40 flags. After the "x", the flags start at 1, 5, 9 and so on, and at+2 falls between a
    // flag's two letters.
    const QString flags = QStringLiteral("\U0001F1F8\U0001F1F0\U0001F1E8\U0001F1FF").repeated(20);
    const QString text = QStringLiteral("x") + flags;
    for (qsizetype at = 1; at < text.size(); at += 4) {
        QCOMPARE(boundaries::nextGrapheme(text, at), at + 4);
        QCOMPARE(boundaries::previousGrapheme(text, at + 4), at);
        QVERIFY(!boundaries::isGraphemeBoundary(text, at + 2));
    }
}

void TextPartsTest::sentences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<boundaries::Range>("sentence");
    // Offsets: "Ahoj. " is 0..5, the second sentence runs 6..17 with its trailing space, "Dobre"
    // is 18..22, the separator is at 23, and "Nový odsek" is 24..33. The text size is 34.
    const QString text = QStringLiteral("Ahoj. Ako sa máš? Dobre\u2029Nový odsek");
    // A sentence's range includes the white space after it, so the first one ends at 6, not 5.
    QTest::newRow("first") << text << 2 << boundaries::Range{0, 6};
    QTest::newRow("at a sentence's start") << text << 6 << boundaries::Range{6, 18};
    QTest::newRow("the last of a paragraph ends before its separator")
        << text << 20 << boundaries::Range{18, 23};
    QTest::newRow("at a separator, the sentence it ends")
        << text << 23 << boundaries::Range{18, 23};
    QTest::newRow("a paragraph is a sentence of its own")
        << text << 26 << boundaries::Range{24, 34};
    QTest::newRow("at the end of the text, the last one")
        << text << 34 << boundaries::Range{24, 34};
    QTest::newRow("empty text") << QString() << 0 << boundaries::Range{0, 0};
}

void TextPartsTest::sentences() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(boundaries::Range, sentence);
    const boundaries::Range found = boundaries::sentenceAt(text, position);
    QCOMPARE(found.start, sentence.start);
    QCOMPARE(found.end, sentence.end);
}

// Each insert uses a new letter, starting at 'a'. This lets allUndone show exactly which inserts
// are left once everything kept is undone.
void TextPartsTest::historyBudget_data() {
    // Each step: "insert N" (N units added at the end, a letter of its own for each, from a on),
    // "type N" (N keys typed at the end), "replace N" (the whole text replaced by N units),
    // "move N" (the first N units moved to the end in one step of two changes, as a drag moves
    // them), "undo", "redo".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("undoSteps");
    QTest::addColumn<int>("redoSteps");
    QTest::addColumn<QString>("allUndone"); // the text once everything is undone
    // A budget of 1000 units, a step costing its texts and 64 more.
    QTest::newRow("small steps are all kept")
        << QStringList{"insert 100", "insert 100", "insert 100"} << 3 << 0 << QString();
    // Each insert costs 264, and four of them would cost 1056. After five inserts only the last
    // three are kept (792), so undoing them leaves the first two inserts' 200 a and 200 b.
    QTest::newRow("past the budget the oldest steps go")
        << QStringList{"insert 200", "insert 200", "insert 200", "insert 200", "insert 200"} << 3
        << 0 << QString(200, u'a') + QString(200, u'b');
    // Replacing empty text with 936 units costs 936+64, exactly 1000, so the step is kept.
    QTest::newRow("a step as large as the budget is kept")
        << QStringList{"replace 936"} << 1 << 0 << QString();
    // 100 removed plus 2000 added plus 64 exceeds the budget. Nothing is kept, not even the
    // earlier insert, so undo changes nothing.
    QTest::newRow("a step larger than the budget empties the history")
        << QStringList{"insert 100", "replace 2000"} << 0 << 0 << QString(2000, u'r');
    // The replace costs 400 removed + 400 added + 64 = 864. Added to the insert's 464 that passes
    // 1000, so only the replace is kept.
    QTest::newRow("removed text counts too")
        << QStringList{"insert 400", "replace 400"} << 1 << 0 << QString(400, u'a');
    QTest::newRow("typing is one step") << QStringList{"type 300"} << 1 << 0 << QString();
    // Keys up to the 936th cost 936+64 = 1000, and the 937th would make 1001. The one step kept
    // holds the 63 keys after it, so undoing leaves 937 t's.
    QTest::newRow("typing that outgrows the budget starts anew")
        << QStringList{"type 1000"} << 1 << 0 << QString(937, u't');
    QTest::newRow("undo and redo keep every step")
        << QStringList{"insert 100", "insert 100", "insert 100", "undo", "undo", "redo"} << 2 << 1
        << QString();
    QTest::newRow("a new step drops what could be redone")
        << QStringList{"insert 100", "insert 100", "undo", "insert 50"} << 2 << 0 << QString();
    // The insert and the move cost 264 each, and then the 700 insert costs 764. Dropping only the
    // first step still leaves 1028, so the move goes too, and both of its changes go together.
    QTest::newRow("past the budget a step of two changes goes whole")
        << QStringList{"insert 200", "move 100", "insert 700"} << 1 << 0 << QString(200, u'a');
    // Once the third insert drops the undone step, the cost is 728; if the dropped step still
    // counted it would be 1092. The fourth insert then makes 1092, which pushes out the oldest
    // step.
    QTest::newRow("steps to redo that a new step drops free their share")
        << QStringList{"insert 300", "insert 300", "undo", "insert 300", "insert 300"} << 2 << 0
        << QString(300, u'a');
}

// The check on stepCost keeps the data rows' arithmetic in line with the document's real charge
// per step.
void TextPartsTest::historyBudget() {
    QFETCH(QStringList, steps);
    QFETCH(int, undoSteps);
    QFETCH(int, redoSteps);
    QFETCH(QString, allUndone);
    TextDocument document;
    document.setHistoryBudget(1000);
    QCOMPARE(TextDocument::stepCost, 64);
    char16_t letter = u'a';
    for (const QString& step : steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const int count = step.section(QLatin1Char(' '), 1, 1).toInt();
        const qsizetype end = document.size();
        if (verb == QLatin1String("insert")) {
            document.replace(end, 0, QString(count, QChar(letter++)));
        } else if (verb == QLatin1String("type")) {
            for (int i = 0; i < count; ++i) {
                const qsizetype at = document.size();
                document.replace(at, 0, QStringLiteral("t"), TextDocument::Join::Typing);
            }
        } else if (verb == QLatin1String("move")) {
            const QString moved = document.text().left(count);
            document.replace(0, count, QString());
            document.replace(document.size(), 0, moved, TextDocument::Join::Never, true);
        } else if (verb == QLatin1String("replace")) {
            document.replace(0, end, QString(count, QLatin1Char('r')));
        } else if (verb == QLatin1String("undo")) {
            QVERIFY(document.undo());
        } else {
            QVERIFY(document.redo());
        }
        // The budget must hold after every single step, not only at the end, so a step that
        // briefly overflows is caught.
        QVERIFY2(document.historySize() <= document.historyBudget(), qPrintable(step));
    }
    QCOMPARE(int(document.undoSteps()), undoSteps);
    QCOMPARE(int(document.redoSteps()), redoSteps);
    QCOMPARE(document.isUndoAvailable(), undoSteps > 0);
    QCOMPARE(document.isRedoAvailable(), redoSteps > 0);
    // What was kept can be undone step by step, down to the oldest step kept.
    while (document.undo()) {
    }
    QCOMPARE(document.text(), allUndone);
    // Undoing everything must turn each kept undo step, and each redo step already there, into
    // something that can be redone.
    QCOMPARE(int(document.redoSteps()), undoSteps + redoSteps);
}

// Random edits, each followed by the layout as the box follows them: the line table is always
// what breaking the whole text anew gives.
void TextPartsTest::lineTableFollowsEdits() {
    // Some pieces are fragments of clusters: a lone regional indicator, three more, a zero-width
    // joiner with nothing after it. Edits can join or split them, so the lines around an edit may
    // change.
    const QString pieces[] = {
        QStringLiteral("a"),
        QStringLiteral("word "),
        QStringLiteral(" "),
        QStringLiteral("WWWWWWW"),
        QStringLiteral("\u2029"),
        QStringLiteral("\u2028"),
        QStringLiteral("e\u0301"),
        QStringLiteral("\t"),
        QStringLiteral("\U0001F44D\U0001F3FD"),
        QStringLiteral("iiiii"),
        QStringLiteral("\u00a0"),
        QStringLiteral("\u05D1\u05BC"),
        QStringLiteral("\U0001F1F8"),
        QStringLiteral("\U0001F1F0\U0001F1E8\U0001F1FF"),
        QStringLiteral("\U0001F468\u200D"),
        QStringLiteral("\u0915\u093F"),
        QStringLiteral("ab-"),
        QStringLiteral("/"),
        QStringLiteral("\u4E00"),
        QStringLiteral("\u0001"),
    };
    TextDocument document;
    TextLayout layout(document.text());
    layout.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    layout.setWidth(90);
    // Each change is passed on as a position, a removed count and an added count, and the layout
    // updates only from those.
    document.setFollower([&layout](qsizetype position, qsizetype removed, qsizetype added) {
        layout.relayout(position, removed, added);
    });
    // The second document and layout get the same font and width, and are broken from scratch
    // after every step as the reference.
    TextDocument freshText;
    TextLayout fresh(freshText.text());
    fresh.setFont(layout.font());
    fresh.setWidth(layout.width());
    QRandomGenerator random(13);
    for (int step = 0; step < 3000; ++step) {
        const qsizetype size = document.size();
        // The position ranges over 0..size inclusive, so inserts at the very end are tried. The
        // removal is clipped so it never runs past the text.
        const auto position = static_cast<qsizetype>(random.bounded(int(size) + 1));
        const qsizetype removed =
            std::min<qsizetype>(size - position, random.bounded(size > 400 ? 40 : 8));
        QString inserted;
        // When the text passes 400 units, removals grow to at most 39 units and inserts shrink to
        // at most one piece. This keeps the text from growing without bound over 3000 steps.
        for (int n = random.bounded(size > 400 ? 2 : 6); n > 0; --n) {
            inserted += pieces[random.bounded(int(std::size(pieces)))];
        }
        // About one step in ten is an undo. Its changes must reach the layout through the same
        // follower as ordinary edits.
        if (random.bounded(10) == 0) {
            document.undo();
        } else {
            // Typing joins are chosen at random, so some undos take back several joined edits at
            // once.
            document.replace(position, removed, inserted,
                             random.bounded(2) ? TextDocument::Join::Typing
                                               : TextDocument::Join::Never);
        }
        freshText.replace(0, freshText.size(), document.text());
        fresh.relayoutAll();
        QVERIFY2(layout.lineStarts() == fresh.lineStarts(),
                 qPrintable(QStringLiteral("step %1").arg(step)));
    }
    // This ensures the text grew to more than ten lines, so the line table was tested beyond a
    // single line.
    QVERIFY(layout.lineCount() > 10);
}

QTEST_MAIN(TextPartsTest)
#include "text_parts_test.moc"
