// What a screen reader gets from the multi-line box: the text around an offset by characters,
// words, sentences, lines and paragraphs; the events after the user's keys and clicks, as a
// QPlainTextEdit sends them; and edits made by the screen reader itself.

#include "text_box.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <vector>

namespace {
// A text event as a widget sent it.
struct Sent {
    // Which of the five text events that record keeps; any field below that this event does not
    // carry stays 0 or empty.
    QAccessible::Event type;
    int position = 0; // where the text changed, or the caret
    int anchor = 0;   // of a selection
    int caret = 0;    // as a selection tells it
    // Filled only for TextRemoved and TextUpdated. summary compares only its size, while replayed
    // checks it against the text it was taken from.
    QString removed;
    QString inserted;
};

// Every event that record accepts, appended in the order sent. eventsAsQt clears it just before a
// widget's actions and reads it just after them.
std::vector<Sent> sent;
// Only events whose object is this one are kept. eventsAsQt sets it for the length of one widget's
// actions, so events from setting up, showing and focusing the widget are left out.
QObject* watched = nullptr;

// Installed by initTestCase as the update handler, so it sees every accessibility event the
// application sends while the tests run.
void record(QAccessibleEvent* event) {
    // Drops events from any widget other than the one under test.
    if (event->object() != watched) {
        return;
    }
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        // The event's type tells which subclass Qt built, and so which static_cast matches it. A
        // caret move keeps only the caret's offset.
        sent.push_back({event->type(),
                        static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), 0, 0,
                        QString(), QString()});
        break;
    case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        // Stored with the selection's end as position and its start as anchor, so that summary
        // prints it as "selection start-end caret c".
        sent.push_back({event->type(), selection->selectionEnd(), selection->selectionStart(),
                        selection->cursorPosition(), QString(), QString()});
        break;
    }
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        // An insertion keeps only the text inserted; its removed field stays empty.
        sent.push_back(
            {event->type(), inserted->changePosition(), 0, 0, QString(), inserted->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        // A removal keeps only the text removed; its inserted field stays empty.
        sent.push_back(
            {event->type(), removed->changePosition(), 0, 0, removed->textRemoved(), QString()});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        // An update carries both texts, as a replacement does.
        sent.push_back({event->type(), updated->changePosition(), 0, 0, updated->textRemoved(),
                        updated->textInserted()});
        break;
    }
    // Other event types, such as focus or state changes, are not compared.
    default:
        break;
    }
}

// One line per event, in the order sent, for comparing two widgets: where the text changed and
// how much, not the texts, since a plain-text edit reports what it removed as spaces. The same
// caret told twice in a row (a plain-text edit does so after undo) is told once.
QString summary(const std::vector<Sent>& events) {
    // One line per kept event. The lines are joined at the end, so a failed QCOMPARE shows both
    // sequences line by line.
    QStringList lines;
    for (const Sent& event : events) {
        QString line;
        switch (event.type) {
        case QAccessible::TextCaretMoved:
            line = QStringLiteral("caret %1").arg(event.position);
            break;
        case QAccessible::TextSelectionChanged:
            // For example, a selection from 1 to 3 with the caret at 3 gives "selection 1-3 caret
            // 3".
            line = QStringLiteral("selection %1-%2 caret %3")
                       .arg(event.anchor)
                       .arg(event.position)
                       .arg(event.caret);
            break;
        default:
            // Insertions, removals and updates share one format built from sizes. For example,
            // removing "ho" at 1 gives "2 units removed and 0 inserted at 1 as removed".
            line = QStringLiteral("%1 units removed and %2 inserted at %3")
                       .arg(event.removed.size())
                       .arg(event.inserted.size())
                       .arg(event.position);
            line += event.type == QAccessible::TextInserted  ? QStringLiteral(" as inserted")
                    : event.type == QAccessible::TextRemoved ? QStringLiteral(" as removed")
                                                             : QStringLiteral(" as updated");
        }
        // The check is against the line just before only. Any event identical to the previous one
        // is dropped, not only a caret; repeats that are not next to each other stay.
        if (lines.isEmpty() || lines.last() != line) {
            lines.append(line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The text that the changes told make of `text`, each removal checked against what was there.
QString replayed(QString text, const std::vector<Sent>& events) {
    // Events are applied in the order sent. Each position is read in the text as the earlier
    // events have left it.
    for (const Sent& event : events) {
        // Caret moves and selections leave the text as it is.
        if (event.type == QAccessible::TextCaretMoved ||
            event.type == QAccessible::TextSelectionChanged) {
            continue;
        }
        // For example, with "Ahoj" and "ho" removed at 1, mid(1, 2) is "ho", so the check passes
        // and the replace leaves "Aj" plus whatever was inserted.
        if (text.mid(event.position, event.removed.size()) != event.removed) {
            // A message is returned in place of the text, so that the QCOMPARE in eventsAsQt
            // prints the removal that did not match.
            return QStringLiteral("<%1 removed at %2 but not there>")
                .arg(event.removed)
                .arg(event.position);
        }
        text.replace(event.position, event.removed.size(), event.inserted);
    }
    return text;
}
} // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data supplies the rows that
// the slot of the same name fetches with QFETCH.
class TextBoxAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void unitsAroundAnOffset();
    void unitsOfAnEmptyBox();
    void walkingByUnits();
    void longUnitsInPieces();
    void editsByAScreenReader_data();
    void editsByAScreenReader();
    void attributesAsQt_data();
    void attributesAsQt();
    void selectionAndCaretAsQt_data();
    void selectionAndCaretAsQt();
    void rangeExtentsOfWhatIsShown();
    void scrollToSubstringOnlyScrolls_data();
    void scrollToSubstringOnlyScrolls();
    void offsetAtPoint_data();
    void offsetAtPoint();
    void eventsAsQt_data();
    void eventsAsQt();

private:
    // Called once for each kind of view. A failed QVERIFY inside it returns only from this helper,
    // so the caller checks currentTestFailed() after each call.
    void rangeExtentsInAView(int wholeLines); // 0: a view that cuts its last line
};

void TextBoxAccessibleTest::initTestCase() {
    // Installed before any widget exists, so that record is in place for every widget the tests
    // make.
    QAccessible::installUpdateHandler(record);
    // Qt turns its accessibility on once it has met the screen reader's bus, if there is one.
    const bool onBus = qEnvironmentVariableIsSet("SIFROVANIE_ON_BUS");
    // qWaitFor processes events until the condition holds or its default timeout passes. Without
    // the variable, nothing is waited for.
    if (onBus && !QTest::qWaitFor([] { return QAccessible::isActive(); })) {
        QFAIL("Accessibility stays off on the screen reader's bus");
    }
}

namespace {
using Boundary = QAccessible::TextBoundaryType;
// Every boundary type, with NoBoundary last. The empty-box test and the walking test loop over all
// of them.
constexpr Boundary allBoundaries[] = {QAccessible::CharBoundary,      QAccessible::WordBoundary,
                                      QAccessible::SentenceBoundary,  QAccessible::LineBoundary,
                                      QAccessible::ParagraphBoundary, QAccessible::NoBoundary};

// A half-open range [start, end) and its text. attributesAsQt reuses it to hold an attribute
// string with its run.
struct Unit {
    int start = 0;
    int end = 0;
    QString text;
    // The defaulted equality compares the offsets and the text together, so a right text at a
    // wrong range still fails.
    friend bool operator==(const Unit&, const Unit&) = default;
};

// A text longer than 40 units is cut to its first 20 plus "...", as with the long pieces of
// longUnitsInPieces. Two long texts may therefore show alike while differing.
QString show(const Unit& unit) {
    const QString text = unit.text.size() > 40 ? unit.text.left(20) + "..." : unit.text;
    return QStringLiteral("[%1, %2) \"%3\"").arg(unit.start).arg(unit.end).arg(text);
}

enum class Where { Before, At, After };

// Start and end begin at -2, which no valid answer has, so an offset the interface leaves
// unwritten shows up in the comparison.
Unit ask(QAccessibleTextInterface* text, Where where, Boundary boundary, int offset) {
    Unit unit{-2, -2, {}};
    switch (where) {
    case Where::Before:
        unit.text = text->textBeforeOffset(offset, boundary, &unit.start, &unit.end);
        break;
    case Where::At:
        unit.text = text->textAtOffset(offset, boundary, &unit.start, &unit.end);
        break;
    case Where::After:
        unit.text = text->textAfterOffset(offset, boundary, &unit.start, &unit.end);
        break;
    }
    return unit;
}

// Null when the box has no accessible interface, or that interface has no text interface; callers
// QVERIFY it.
QAccessibleTextInterface* textOf(TextBox* box) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    return accessible != nullptr ? accessible->textInterface() : nullptr;
}

// A box just wide enough for the longest word: a first paragraph wrapped after each word, then
// a surrogate pair and a combining mark, a line separator (Shift+Enter), an empty paragraph and
// a short last one.
const QString wrappedText = QStringLiteral("Ahoj  svet. Druh\u00e1 veta je dlh\u00e1!\u2029"
                                           "\U0001F600 e\u0301\u2028\u2029ok");

// As the box measures: character by character.
qreal widthOf(const QFontMetricsF& metrics, const QString& text) {
    // Each character's advance is added on its own, so any kerning or shaping between neighbours
    // is left out of the sum.
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate that is the last unit has no partner and is measured alone. Otherwise
        // the pair is measured as one, and i is moved past its low half.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        width += metrics.horizontalAdvance(pair ? text.mid(i, 2) : QString(text[i]));
        i += pair ? 1 : 0;
    }
    return width;
}

// Null if the window is never exposed or the font leaves no width that fits; callers QVERIFY the
// result.
std::unique_ptr<TextBox> wrappedBox() {
    auto box = std::make_unique<TextBox>(nullptr);
    // A first size, only so the box can be shown and measure its frame; the width is set again
    // below.
    box->resize(200, 200);
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get())) {
        return nullptr;
    }
    // Room for each word, or the second paragraph, but not for a word and the next, whatever
    // the font; beside the 4-pixel margins and the scroll bar.
    const QFontMetricsF metrics(box->font());
    // The pieces that must each fit on a line. The last entry is the whole second paragraph, so it
    // must fit as one line.
    const QStringList words{"Ahoj", "svet.",      "Druh\u00e1",        "veta",
                            "je",   "dlh\u00e1!", "\U0001F600 e\u0301"};
    qreal widest = 0;
    qreal narrowestPair = 1e9;
    // widest covers every entry. narrowestPair covers only neighbours within the first paragraph:
    // i + 2 < size leaves out the pair made with the second paragraph, which wraps on its own.
    for (qsizetype i = 0; i < words.size(); ++i) {
        widest = std::max(widest, widthOf(metrics, words[i]));
        if (i + 2 < words.size()) {
            narrowestPair =
                std::min(narrowestPair, widthOf(metrics, words[i] + ' ' + words[i + 1]));
        }
    }
    // Needs at least 2 pixels between the widest piece and the narrowest pair. If the font leaves
    // less, no width can wrap after every word, and null is returned.
    if (widest + 2 >= narrowestPair) {
        return nullptr;
    }
    // What the box takes beyond its viewport: the frame and the vertical scroll bar.
    const int frame = box->width() - box->viewport()->width();
    // The text width is halfway between the two bounds. For example, widest 40 and narrowest pair
    // 60 give 50 pixels; frame and 8 pixels of margins are added around that.
    box->resize(frame + 8 + static_cast<int>((widest + narrowestPair) / 2), 200);
    // The text is set only after the final width, so it wraps at that width.
    box->replaceText(wrappedText);
    return box;
}
} // namespace

// At, before and after an offset, for each kind of unit, on the wrapped paragraph and around
// the separators. One loop rather than a row each: a wrong answer stops it before a query that
// might never return.
void TextBoxAccessibleTest::unitsAroundAnOffset() {
    const std::unique_ptr<TextBox> box = wrappedBox();
    QVERIFY(box != nullptr);
    // Each word of the first paragraph starts a line: 6 is after the two spaces and 12 after ". ".
    // Then come 32 for the second paragraph, 38 for the empty line after the line separator, and
    // 39 for "ok".
    const std::vector<qsizetype> lines{0, 6, 12, 18, 23, 26, 32, 38, 39};
    // Each line's start is checked first, and the count after, so a line that wraps at the wrong
    // place is named by its start.
    for (qsizetype line = 0; line < box->lineCount(); ++line) {
        QCOMPARE(box->lineStart(line), lines.at(static_cast<std::size_t>(line)));
    }
    QCOMPARE(box->lineCount(), static_cast<qsizetype>(lines.size()));
    QAccessibleTextInterface* text = textOf(box.get());
    QVERIFY(text != nullptr);
    // 41 UTF-16 units: the surrogate pair counts as two, and each separator as one.
    QCOMPARE(text->characterCount(), 41);

    // What Before answers at the very start, and what After answers at the very end.
    const Unit none{0, 0, ""};
    const Unit end{41, 41, ""};
    // The whole text as the interface reads it, with its separators as withNewlines gives them;
    // the row at offset 31 shows one read as "\n".
    const Unit whole{0, 41, TextBox::withNewlines(wrappedText)};
    const Unit ahoj{0, 4, "Ahoj"};
    const Unit svet{6, 10, "svet"};
    const Unit stop{10, 11, "."};
    const Unit druha{12, 17, "Druh\u00e1"};
    const Unit dlha{26, 30, "dlh\u00e1"};
    const Unit bang{30, 31, "!"};
    // Two units, the surrogate pair, read as one character and as one word.
    const Unit emoji{32, 34, "\U0001F600"};
    const Unit accented{35, 37, "e\u0301"};
    const Unit ok{39, 41, "ok"};
    // The first sentence keeps its trailing space, so its end, 12, is the second sentence's start.
    const Unit firstSentence{0, 12, "Ahoj  svet. "};
    const Unit secondSentence{12, 31, "Druh\u00e1 veta je dlh\u00e1!"};
    // The paragraph's separator at 31 belongs to neither paragraph's text.
    const Unit firstParagraph{0, 31, "Ahoj  svet. Druh\u00e1 veta je dlh\u00e1!"};
    const Unit secondParagraph{32, 37, "\U0001F600 e\u0301"};
    const Unit emptyParagraph{38, 38, ""};
    const Unit line0{0, 4, "Ahoj"};
    const Unit line1{6, 11, "svet."};
    const Unit line2{12, 17, "Druh\u00e1"};
    const Unit line3{18, 22, "veta"};
    const Unit line4{23, 25, "je"};
    const Unit line5{26, 31, "dlh\u00e1!"};

    struct Row {
        const char* name;
        Boundary boundary;
        int offset;
        Unit before;
        Unit at;
        Unit after;
    };
    // Each row gives the unit Before, At and After one offset. Rows past the end, such as 99,
    // answer as at 41.
    const Row rows[] = {
        {"character at the start", QAccessible::CharBoundary, 0, none, {0, 1, "A"}, {1, 2, "h"}},
        {"character: a separator reads as a line break",
         QAccessible::CharBoundary,
         31,
         bang,
         {31, 32, "\n"},
         emoji},
        {"character: inside a surrogate pair, the pair",
         QAccessible::CharBoundary,
         33,
         {31, 32, "\n"},
         emoji,
         {34, 35, " "}},
        {"character: on a combining mark, the letter with it",
         QAccessible::CharBoundary,
         36,
         {34, 35, " "},
         accented,
         {37, 38, "\n"}},
        {"character at the end", QAccessible::CharBoundary, 41, {40, 41, "k"}, end, end},
        {"word at the start", QAccessible::WordBoundary, 0, none, ahoj, svet},
        {"word: in the spaces after a word, that word", QAccessible::WordBoundary, 5, none, ahoj,
         svet},
        {"word: punctuation is a word of its own", QAccessible::WordBoundary, 10, svet, stop,
         druha},
        {"word: in the space after punctuation", QAccessible::WordBoundary, 11, svet, stop, druha},
        {"word at a paragraph's end", QAccessible::WordBoundary, 31, dlha, bang, emoji},
        {"word: a surrogate pair", QAccessible::WordBoundary, 33, bang, emoji, accented},
        {"word: a letter with a combining mark", QAccessible::WordBoundary, 36, emoji, accented,
         ok},
        {"word at a line separator", QAccessible::WordBoundary, 37, emoji, accented, ok},
        {"word in an empty paragraph", QAccessible::WordBoundary, 38, accented, {38, 38, ""}, ok},
        {"word at the end", QAccessible::WordBoundary, 41, accented, ok, end},
        {"word past the end", QAccessible::WordBoundary, 99, accented, ok, end},
        {"sentence at the start", QAccessible::SentenceBoundary, 0, none, firstSentence,
         secondSentence},
        {"sentence: its trailing space is its own", QAccessible::SentenceBoundary, 11, none,
         firstSentence, secondSentence},
        {"sentence wrapped over lines", QAccessible::SentenceBoundary, 25, firstSentence,
         secondSentence, secondParagraph},
        {"sentence at a paragraph's end", QAccessible::SentenceBoundary, 31, firstSentence,
         secondSentence, secondParagraph},
        {"sentence in an empty paragraph", QAccessible::SentenceBoundary, 38, secondParagraph,
         emptyParagraph, ok},
        {"sentence at the end", QAccessible::SentenceBoundary, 41, emptyParagraph, ok, end},
        {"line at the start", QAccessible::LineBoundary, 0, none, line0, line1},
        {"line: the spaces it wraps at hang past it", QAccessible::LineBoundary, 5, none, line0,
         line1},
        {"line: the next line of the same paragraph", QAccessible::LineBoundary, 6, line0, line1,
         line2},
        {"line: the last of a paragraph", QAccessible::LineBoundary, 28, line4, line5,
         secondParagraph},
        {"line at a paragraph's end", QAccessible::LineBoundary, 31, line4, line5, secondParagraph},
        {"line ended by a line separator", QAccessible::LineBoundary, 37, line5, secondParagraph,
         emptyParagraph},
        {"line: an empty one", QAccessible::LineBoundary, 38, secondParagraph, emptyParagraph, ok},
        {"line at the end", QAccessible::LineBoundary, 41, emptyParagraph, ok, end},
        {"paragraph at the start", QAccessible::ParagraphBoundary, 0, none, firstParagraph,
         secondParagraph},
        {"paragraph at its separator", QAccessible::ParagraphBoundary, 31, none, firstParagraph,
         secondParagraph},
        {"paragraph ended by a line separator", QAccessible::ParagraphBoundary, 37, firstParagraph,
         secondParagraph, emptyParagraph},
        {"paragraph: an empty one", QAccessible::ParagraphBoundary, 38, secondParagraph,
         emptyParagraph, ok},
        {"paragraph at the end", QAccessible::ParagraphBoundary, 41, emptyParagraph, ok, end},
        {"no boundary: the whole text", QAccessible::NoBoundary, 5, whole, whole, whole},
    };
    // Every row is asked the three questions in order, before, at and after.
    for (const Row& row : rows) {
        const Unit expected[] = {row.before, row.at, row.after};
        const Where wheres[] = {Where::Before, Where::At, Where::After};
        const char* names[] = {"before", "at", "after"};
        for (int i = 0; i < 3; ++i) {
            const Unit got = ask(text, wheres[i], row.boundary, row.offset);
            // QVERIFY2 returns from the test at the first wrong answer, so no later query is made.
            QVERIFY2(got == expected[i],
                     qPrintable(QStringLiteral("%1, %2: %3, expected %4")
                                    .arg(QLatin1String(row.name), QLatin1String(names[i]),
                                         show(got), show(expected[i]))));
        }
    }
}

// An empty box answers an empty unit at 0 to every question, even at the out-of-range offsets -1
// and 1.
void TextBoxAccessibleTest::unitsOfAnEmptyBox() {
    TextBox box(nullptr);
    QAccessibleTextInterface* text = textOf(&box);
    QVERIFY(text != nullptr);
    for (const Boundary boundary : allBoundaries) {
        for (const Where where : {Where::Before, Where::At, Where::After}) {
            for (const int offset : {-1, 0, 1}) {
                QCOMPARE(ask(text, where, boundary, offset), (Unit{0, 0, ""}));
            }
        }
    }
}

// From every offset, the units at, before and after it lie in the text, read as the text does,
// and follow one another; a screen reader walking by units from either end reaches the other.
void TextBoxAccessibleTest::walkingByUnits() {
    const std::unique_ptr<TextBox> box = wrappedBox();
    QVERIFY(box != nullptr);
    QAccessibleTextInterface* text = textOf(box.get());
    // The end offset itself is walked as well, so the loop runs size + 1 times for each boundary.
    const int size = text->characterCount();
    for (const Boundary boundary : allBoundaries) {
        for (int offset = 0; offset <= size; ++offset) {
            const QString where = QStringLiteral("boundary %1 at %2").arg(boundary).arg(offset);
            const Unit before = ask(text, Where::Before, boundary, offset);
            const Unit at = ask(text, Where::At, boundary, offset);
            const Unit after = ask(text, Where::After, boundary, offset);
            for (const Unit& unit : {before, at, after}) {
                // Every unit must lie in [0, size] and not run backwards.
                QVERIFY2(unit.start >= 0 && unit.start <= unit.end && unit.end <= size,
                         qPrintable(where + ": " + show(unit)));
                // Its text must be exactly the text between its offsets, as text() reads them.
                QVERIFY2(unit.text == text->text(unit.start, unit.end),
                         qPrintable(where + ": " + show(unit)));
            }
            // NoBoundary gives the whole text three times, so the order checks below do not hold
            // for it.
            if (boundary == QAccessible::NoBoundary) {
                continue;
            }
            // Before ends no later than the unit at the offset starts. An empty before, such as
            // none at the start, is let through.
            QVERIFY2(before.end <= at.start || before.start == before.end,
                     qPrintable(where + ": " + show(before) + " before " + show(at)));
            QVERIFY2(after.start >= at.end, qPrintable(where + ": " + show(after)));
            // A non-empty after must start past the offset itself, or a walker asking After would
            // stand still.
            QVERIFY2(after.start == after.end || after.start > offset,
                     qPrintable(where + ": " + show(after)));
            QVERIFY2(before.end <= offset, qPrintable(where + ": " + show(before)));
            // A word never includes whitespace. At offset 5, in the spaces after "Ahoj", the
            // answer is "Ahoj" alone.
            if (boundary == QAccessible::WordBoundary) {
                QVERIFY2(!at.text.contains(QRegularExpression(QStringLiteral("\\s"))),
                         qPrintable(where + ": " + show(at)));
            }
        }
        // Forwards from the start and backwards from the end, each step past the last.
        if (boundary == QAccessible::NoBoundary) {
            continue;
        }
        // Forwards: each step asks After from the end of the last unit. It stops at an empty unit
        // at the end, such as end {41, 41}.
        int steps = 0;
        for (Unit unit = ask(text, Where::At, boundary, 0);
             unit.start != unit.end || unit.end < size;
             unit = ask(text, Where::After, boundary, unit.end)) {
            // More steps than there are offsets can only mean a unit that repeats, so the count
            // stops the loop instead of letting it run forever.
            QVERIFY2(++steps <= size + 1, qPrintable(QString::number(boundary)));
        }
        steps = 0;
        // Backwards: each step asks Before from the start of the last unit. It stops once a unit
        // starts at 0, as none does.
        for (Unit unit = ask(text, Where::At, boundary, size); unit.start > 0;
             unit = ask(text, Where::Before, boundary, unit.start)) {
            QVERIFY2(++steps <= size + 1, qPrintable(QString::number(boundary)));
        }
    }
}

// A word, a sentence and a paragraph of 20,000 letters are read in pieces that follow one
// another without a gap, each found alike from every offset in it.
void TextBoxAccessibleTest::longUnitsInPieces() {
    TextBox box(nullptr);
    // Given a size but never shown.
    box.resize(393, 89);
    const int letters = 20000;
    // 20,000 letters, 20,000 spaces and one "b": 40,001 units in one paragraph.
    box.replaceText(QString(letters, QLatin1Char('a')) + QString(letters, QLatin1Char(' ')) + 'b');
    QAccessibleTextInterface* text = textOf(&box);
    for (const Boundary boundary : {QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                    QAccessible::ParagraphBoundary}) {
        // The word ends with the letters at 20,000. A sentence and a paragraph run on through the
        // spaces to the last unit.
        const int end = boundary == QAccessible::WordBoundary ? letters : text->characterCount();
        Unit piece = ask(text, Where::At, boundary, 0);
        QCOMPARE(piece.start, 0);
        while (true) {
            const QString where = QStringLiteral("boundary %1: %2").arg(boundary).arg(show(piece));
            // Each piece is non-empty and at most 8192 units long.
            QVERIFY2(piece.end > piece.start && piece.end - piece.start <= 8192, qPrintable(where));
            // The piece's first, middle and last offsets must all give back the same piece.
            for (const int offset : {piece.start, (piece.start + piece.end) / 2, piece.end - 1}) {
                QVERIFY2(ask(text, Where::At, boundary, offset) == piece, qPrintable(where));
            }
            if (piece.end >= end) {
                break;
            }
            // Asked from the piece's start, not its end, so After must skip the rest of the piece
            // on its own.
            const Unit next = ask(text, Where::After, boundary, piece.start);
            QVERIFY2(next.start == piece.end, qPrintable(where + " then " + show(next)));
            // Before, from the next piece's start, must give back this piece, so that walking
            // backwards meets the same pieces.
            QVERIFY2(ask(text, Where::Before, boundary, next.start) == piece, qPrintable(where));
            piece = next;
        }
        // The last piece ends exactly at the unit's end. Pieces of 8192, for example, would cut
        // the word into 8192, 8192 and 3616.
        QCOMPARE(piece.end, end);
    }
}

void TextBoxAccessibleTest::editsByAScreenReader_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end"); // -1: an insertion at start
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("cursorAfter");
    // On "Ahoj svet"; the caret and the selection move as in a QPlainTextEdit.
    QTest::newRow("inserted before the caret") << 2 << 2 << 0 << -1 << "XY"
                                               << "XYAhoj svet" << 4 << 4;
    // An insertion exactly at the caret pushes it along, from 2 to 4.
    QTest::newRow("inserted at the caret") << 2 << 2 << 2 << -1 << "XY"
                                           << "AhXYoj svet" << 4 << 4;
    // An insertion after the caret leaves it at 2.
    QTest::newRow("inserted after the caret") << 2 << 2 << 3 << -1 << "XY"
                                              << "AhoXYj svet" << 2 << 2;
    // Removing [0, 2) from before the caret at 3 moves it back by 2, to 1.
    QTest::newRow("deleted before the caret") << 3 << 3 << 0 << 2 << ""
                                              << "oj svet" << 1 << 1;
    // A caret inside the removed range goes to the range's start, 1.
    QTest::newRow("deleted around the caret") << 2 << 2 << 1 << 3 << ""
                                              << "Aj svet" << 1 << 1;
    QTest::newRow("deleted after the caret") << 1 << 1 << 2 << 4 << ""
                                             << "Ah svet" << 1 << 1;
    // Replacing one unit by three before the caret moves it from 4 to 4 - 1 + 3 = 6.
    QTest::newRow("replaced before the caret") << 4 << 4 << 0 << 1 << "XYZ"
                                               << "XYZhoj svet" << 6 << 6;
    // The caret at 2 falls inside [1, 3). It goes to 1, then past the three inserted units, to 4.
    QTest::newRow("replaced around the caret") << 2 << 2 << 1 << 3 << "XYZ"
                                               << "AXYZj svet" << 4 << 4;
    // Inserting inside the selection [1, 3) widens it to [1, 5).
    QTest::newRow("inserted inside the selection") << 1 << 3 << 2 << -1 << "XY"
                                                   << "AhXYoj svet" << 1 << 5;
    // Inserting at the selection's start pushes the anchor along with it, 1 to 3, so the inserted
    // text stays outside the selection.
    QTest::newRow("inserted at the selection's start") << 1 << 3 << 1 << -1 << "XY"
                                                       << "AXYhoj svet" << 3 << 5;
    // The "\n" replaces the space at 4 and comes back from text() as U+2029. The length does not
    // change, so the caret stays at 9.
    QTest::newRow("a line break as the box keeps it") << 9 << 9 << 4 << 5 << "\n"
                                                      << "Ahoj\u2029svet" << 9 << 9;
}

// Text a screen reader inserts, deletes or replaces moves the user's caret and selection as an
// edit by someone else would, and one undo takes it back.
void TextBoxAccessibleTest::editsByAScreenReader() {
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, edited);
    QFETCH(int, anchorAfter);
    QFETCH(int, cursorAfter);
    TextBox box(nullptr);
    const QString original = QStringLiteral("Ahoj svet");
    box.replaceText(original);
    // The second call, with true, keeps the anchor set by the first, so this makes a selection
    // from anchor to cursor.
    box.setCursorPosition(anchor);
    box.setCursorPosition(cursor, true);
    QAccessibleEditableTextInterface* editable =
        QAccessible::queryAccessibleInterface(&box)->editableTextInterface();
    QVERIFY(editable != nullptr);
    // The data's end column is -1 for an insertion, and an empty text with an end means a
    // deletion.
    if (end < 0) {
        editable->insertText(start, text);
    } else if (text.isEmpty()) {
        editable->deleteText(start, end);
    } else {
        editable->replaceText(start, end, text);
    }
    QCOMPARE(box.text(), edited);
    QCOMPARE(box.anchorPosition(), anchorAfter);
    QCOMPARE(box.cursorPosition(), cursorAfter);
    // The screen reader's edit must be a single undo step that brings back the original text.
    box.undo();
    QCOMPARE(box.text(), original);
}

void TextBoxAccessibleTest::attributesAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    // Offsets: "abc def" is 0 to 6 with its separator at 7, "xyz" is 8 to 10 with 11 after it, the
    // empty paragraph is at 12, "last" is 13 to 16, and 17 is the end.
    const QString paragraphs = QStringLiteral("abc def\nxyz\n\nlast");
    QTest::newRow("a paragraph's text") << paragraphs << 2;
    QTest::newRow("the separator after it") << paragraphs << 7;
    QTest::newRow("the next paragraph") << paragraphs << 8;
    QTest::newRow("an empty paragraph") << paragraphs << 12;
    QTest::newRow("the last paragraph") << paragraphs << 15;
    QTest::newRow("at the end") << paragraphs << 17;
    QTest::newRow("past the end") << paragraphs << 18;
    // The negative offsets -1 and -2 are taken as the rows name them; -3, like the others, is only
    // required to match Qt's answer.
    QTest::newRow("-1: the last character") << paragraphs << -1;
    QTest::newRow("-2: at the caret") << paragraphs << -2;
    QTest::newRow("-3") << paragraphs << -3;
    QTest::newRow("an empty box") << QString() << 0;
    // The line separator is at 2, so offset 3 is "c", on the line after it in the same paragraph.
    QTest::newRow("a line break made with Shift+Enter") << QStringLiteral("ab\u2028cd\nef") << 3;
    QTest::newRow("a right-to-left paragraph")
        << QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc\nabc") << 2;
    // Offset 10 lies in the next paragraph, past the separator at 8.
    QTest::newRow("after it, left-to-right")
        << QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc\nabc") << 10;
}

// The font's attributes over a run, as Qt's box gives them, so that a client walking the runs by
// their ends goes on through the text.
void TextBoxAccessibleTest::attributesAsQt() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    TextBox box(nullptr);
    QPlainTextEdit qt;
    qt.setPlainText(text);
    box.replaceText(text);
    QTextCursor caret = qt.textCursor();
    // Clamped to the text's size, so the QTextCursor gets a position inside the text: 0 for the
    // empty box. The caret is what the -2 row asks about.
    caret.setPosition(std::min(5, static_cast<int>(text.size())));
    qt.setTextCursor(caret);
    box.setCursorPosition(5);
    QAccessibleTextInterface* theirs = QAccessible::queryAccessibleInterface(&qt)->textInterface();
    QAccessibleTextInterface* ours = textOf(&box);
    // In the box's own font, and in others a user's settings may give it.
    const QFont plain = box.font();
    QFont italic = plain;
    italic.setItalic(true);
    QFont boldUnderlined = plain;
    boldUnderlined.setBold(true);
    boldUnderlined.setUnderline(true);
    QFont oblique = plain;
    oblique.setStyle(QFont::StyleOblique);
    // Each font is set on both widgets before they are asked, so the two answers describe the same
    // font.
    for (const QFont& font : {plain, italic, boldUnderlined, oblique}) {
        box.setFont(font);
        qt.setFont(font);
        Unit expected;
        Unit got;
        // attributes() returns the attribute string and writes the run's range into start and end.
        expected.text = theirs->attributes(offset, &expected.start, &expected.end);
        got.text = ours->attributes(offset, &got.start, &got.end);
        QCOMPARE(show(got), show(expected));
        QCOMPARE(got.text, expected.text); // whole: show() cuts it short
        // Either no run (-1) or a non-empty one, so a client moving to each run's end always moves
        // forward.
        QVERIFY(got.start == -1 || got.end > got.start);
    }
}

void TextBoxAccessibleTest::selectionAndCaretAsQt_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::newRow("a caret") << 3 << 3;
    QTest::newRow("a selection") << 2 << 6;
    QTest::newRow("a selection made backwards") << 6 << 2;
    QTest::newRow("a selection of everything, backwards") << 9 << 0;
}

// The caret and the selection as Qt's box tells them, whichever way the selection was made.
void TextBoxAccessibleTest::selectionAndCaretAsQt() {
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    // Nine units; 9 is the end, selected backwards to 0 in the last row.
    const QString text = QStringLiteral("Ahoj\nsvet");
    TextBox box(nullptr);
    QPlainTextEdit qt;
    qt.setPlainText(text);
    box.replaceText(text);
    QTextCursor selection = qt.textCursor();
    selection.setPosition(anchor);
    selection.setPosition(cursor, QTextCursor::KeepAnchor);
    qt.setTextCursor(selection);
    box.setCursorPosition(anchor);
    box.setCursorPosition(cursor, true);
    // Reports the caret, the selection count and selection 0's range in one string. -2 stays
    // wherever the interface leaves a range unwritten.
    const auto told = [](QAccessibleTextInterface* text) {
        int start = -2;
        int end = -2;
        text->selection(0, &start, &end);
        return QStringLiteral("caret %1, %2 selected, from %3 to %4")
            .arg(text->cursorPosition())
            .arg(text->selectionCount())
            .arg(start)
            .arg(end);
    };
    QAccessibleTextInterface* const theirs =
        QAccessible::queryAccessibleInterface(&qt)->textInterface();
    QCOMPARE(told(textOf(&box)), told(theirs));
    // A screen reader takes the selection away: the caret stays where it is.
    textOf(&box)->removeSelection(0);
    theirs->removeSelection(0);
    QCOMPARE(told(textOf(&box)), told(theirs));
}

namespace {
// As Qt's AT-SPI bridge answers getRangeExtents: the union of every character's rectangle.
QRect rangeExtents(QAccessibleTextInterface* text, int start, int end) {
    // An end of -1 means the end of the text, as the rows pass it for the whole text.
    if (end == -1) {
        end = text->characterCount();
    }
    QRect rect = text->characterRect(start);
    for (int i = start + 1; i <= end; ++i) {
        // Every offset from start to end, the end included, is joined. QRect's | leaves out a null
        // rectangle, so a character that gives one adds nothing to the union.
        rect = rect | text->characterRect(i);
    }
    return rect;
}
} // namespace

// What is scrolled out of view has no extents; a range's are those of its part in view.
void TextBoxAccessibleTest::rangeExtentsOfWhatIsShown() {
    // A view that cuts its last line, and one of whole lines.
    for (const int wholeLines : {0, 5}) {
        // Run with two view heights in turn.
        rangeExtentsInAView(wholeLines);
        // The helper's QVERIFY returns only from the helper, so the second view is tried only if
        // the first passed.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void TextBoxAccessibleTest::rangeExtentsInAView(int wholeLines) {
    TextBox box(nullptr);
    box.resize(393, 89);
    if (wholeLines > 0) {
        // Five caret heights, so the lines are whole.
        box.resize(393, wholeLines * box.cursorRect().height());
    }
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QString text;
    for (int i = 0; i < 200; ++i) {
        // "line " plus three zero-padded digits plus "\n": 9 units, so line n starts at n * 9.
        text += QStringLiteral("line %1\n").arg(i, 3, 10, QLatin1Char('0'));
    }
    box.replaceText(text); // each line 9 units long
    box.verticalScrollBar()->setValue(100);
    QAccessibleTextInterface* accessible = textOf(&box);
    QWidget* viewport = box.viewport();
    const int lineHeight = box.cursorRect().height();
    // Rounded up, so a line cut by the view's bottom still counts as shown. For example, 81 pixels
    // with 17-pixel lines gives (81 + 16) / 17 = 5.
    const int shownLines = (viewport->height() + lineHeight - 1) / lineHeight;
    // The characters of the lines in view, one by one as the box shows them.
    const auto inView = [&](int from, int to) {
        QRect rect;
        for (int i = from; i <= to; ++i) {
            // Only characters on the lines from 100 to 100 + shownLines - 1 count.
            if (box.lineAt(i) >= 100 && box.lineAt(i) < 100 + shownLines) {
                // Each rectangle is clipped to the viewport, then moved to global coordinates, as
                // the interface reports them.
                const QRect shown = box.characterRect(i).intersected(viewport->rect());
                rect |= QRect(viewport->mapToGlobal(shown.topLeft()), shown.size());
            }
        }
        return rect;
    };
    const struct {
        const char* name;
        int start;
        int end;
    } rows[] = {
        {"the whole text", 0, -1},
        {"a word in view", 101 * 9, 101 * 9 + 4},
        {"lines across the top of the view", 98 * 9, 101 * 9},
        {"lines across the bottom of the view", 102 * 9, 120 * 9},
        {"lines above the view", 10 * 9, 99 * 9},
        {"lines below the view", 150 * 9, 160 * 9},
    };
    for (const auto& row : rows) {
        // An end of -1 is replaced by the text's size, to match what rangeExtents takes it for.
        const QRect expected = inView(row.start, row.end < 0 ? text.size() : row.end);
        QCOMPARE(rangeExtents(accessible, row.start, row.end), expected);
    }
    const QRect whole = rangeExtents(accessible, 0, -1);
    const QRect view(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    // The whole text's extents meet the view and lie inside it, since only its shown part counts.
    QVERIFY(view.intersects(whole));
    QVERIFY(view.contains(whole));
    // replaceText leaves the caret at the end of the text.
    QCOMPARE(box.cursorPosition(), text.size());
    // Scrolled to the end, the end of the text has its place, where the caret is.
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    // The offset just past the last character, where the caret is once scrolled to the end.
    const QRect end = accessible->characterRect(static_cast<int>(text.size()));
    QVERIFY(!end.isEmpty());
    // Its top matches the caret rectangle's top, both taken in global coordinates.
    QCOMPARE(end.top(), viewport->mapToGlobal(box.cursorRect().topLeft()).y());
}

void TextBoxAccessibleTest::scrollToSubstringOnlyScrolls_data() {
    QTest::addColumn<int>("firstShown"); // line at the top before
    QTest::addColumn<int>("line");       // where the substring starts
    QTest::addColumn<int>("lines");      // how many lines it spans
    QTest::newRow("below the view") << 0 << 150 << 1;
    QTest::newRow("above the view") << 150 << 20 << 1;
    QTest::newRow("already in view") << 40 << 41 << 1;
    QTest::newRow("longer than the view: its start") << 0 << 60 << 40;
}

// A screen reader scrolls the view to a substring; the caret and the selection stay.
void TextBoxAccessibleTest::scrollToSubstringOnlyScrolls() {
    QFETCH(int, firstShown);
    QFETCH(int, line);
    QFETCH(int, lines);
    TextBox box(nullptr);
    box.resize(393, 89);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // 200 lines of "a line\n", 7 units each, with the caret and selection then set inside the
    // first two lines.
    box.replaceText(QStringLiteral("a line\n").repeated(200)); // 7 units a line
    box.setCursorPosition(3);
    box.setCursorPosition(10, true);
    // The scroll bar's value is the line at the top before the call.
    box.verticalScrollBar()->setValue(firstShown);
    // From the third unit of the substring's first line to the fifth unit of its last line.
    textOf(&box)->scrollToSubstring(line * 7 + 2, (line + lines - 1) * 7 + 4);
    // The selection made from 3 to 10 must be left as it was.
    QCOMPARE(box.anchorPosition(), 3);
    QCOMPARE(box.cursorPosition(), 10);
    const QRect start = box.characterRect(line * 7 + 2);
    // The substring's first character must lie within the viewport's height.
    QVERIFY2(
        start.top() >= 0 && start.bottom() < box.viewport()->height(),
        qPrintable(QStringLiteral("line %1 at the top").arg(box.verticalScrollBar()->value())));
    // A substring already in view must not move the view at all.
    if (line == 41) {
        QCOMPARE(box.verticalScrollBar()->value(), firstShown); // what is in view stays
    }
}

void TextBoxAccessibleTest::offsetAtPoint_data() {
    // The inside column says whether the point is in the box. A point outside must give -1.
    QTest::addColumn<QPoint>("point"); // in the viewport; -1 for an edge: just past it
    QTest::addColumn<bool>("inside");
    QTest::newRow("on the text") << QPoint(6, 8) << true;
    QTest::newRow("right of a line's text") << QPoint(150, 8) << true;
    QTest::newRow("below the last line, in the box") << QPoint(6, 70) << true;
    QTest::newRow("left of the box") << QPoint(-3, 8) << false;
    QTest::newRow("above the box") << QPoint(6, -3) << false;
    QTest::newRow("right of the box") << QPoint(-1, 8) << false;
    QTest::newRow("below the box") << QPoint(6, -1) << false;
}

// A point outside the box is on no character, as Qt's box answers it.
void TextBoxAccessibleTest::offsetAtPoint() {
    QFETCH(QPoint, point);
    QFETCH(bool, inside);
    TextBox box(nullptr);
    box.resize(300, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.replaceText(QStringLiteral("ab\ncd"));
    QWidget* viewport = box.viewport();
    // Stands -1 in for just past that edge, two pixels beyond the viewport's width or height.
    point.rx() = point.x() == -1 ? viewport->width() + 2 : point.x();
    point.ry() = point.y() == -1 ? viewport->height() + 2 : point.y();
    // The interface takes global coordinates, so the viewport point is mapped first.
    const int offset = textOf(&box)->offsetAtPoint(viewport->mapToGlobal(point));
    // Inside the box, the answer must be the box's own position at that point, even right of a
    // line or below the last line; outside it, -1.
    QCOMPARE(offset, inside ? static_cast<int>(box.positionAt(point)) : -1);
}

using Actions = std::function<void(QWidget* edit, QWidget* viewport)>;
// Registered so that a std::function can be a Qt Test data column.
Q_DECLARE_METATYPE(Actions)

void TextBoxAccessibleTest::eventsAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<Actions>("actions");
    // Builds the actions from a list of key and modifier pairs, clicked in order. The list is
    // captured by value, so it outlives this call.
    const auto keys = [](std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
        return Actions([keys](QWidget* edit, QWidget*) {
            for (const auto& [key, modifiers] : keys) {
                QTest::keyClick(edit, key, modifiers);
            }
        });
    };
    // Types each character of the text as a key click.
    const auto typed = [](QString text) {
        return Actions([text](QWidget* edit, QWidget*) { QTest::keyClicks(edit, text); });
    };
    QTest::newRow("typing") << "" << 0 << typed("Ahoj");
    QTest::newRow("typing in the middle") << "Aoj" << 1 << typed("h");
    QTest::newRow("Backspace") << "Ahoj" << 4 << keys({{Qt::Key_Backspace, {}}});
    QTest::newRow("Delete") << "Ahoj" << 1 << keys({{Qt::Key_Delete, {}}});
    // Right and Left from 1, then End.
    QTest::newRow("arrows") << "Ahoj" << 1
                            << keys({{Qt::Key_Right, {}}, {Qt::Key_Left, {}}, {Qt::Key_End, {}}});
    // Two Shift+Right from 1 select [1, 3). Three Shift+Left then pass back through the anchor and
    // end at 0, selected backwards.
    QTest::newRow("Shift+arrows") << "Ahoj" << 1
                                  << keys({{Qt::Key_Right, Qt::ShiftModifier},
                                           {Qt::Key_Right, Qt::ShiftModifier},
                                           {Qt::Key_Left, Qt::ShiftModifier},
                                           {Qt::Key_Left, Qt::ShiftModifier},
                                           {Qt::Key_Left, Qt::ShiftModifier}});
    // Two Shift+Right select "Ah", then "X" replaces the selection.
    QTest::newRow("a selection typed over") << "Ahoj" << 0 << Actions([](QWidget* edit, QWidget*) {
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClicks(edit, "X");
    });
    QTest::newRow("Enter") << "ab" << 1 << keys({{Qt::Key_Return, {}}});
    // Ctrl+A then Delete removes text that spans two paragraphs.
    QTest::newRow("Select All and Delete")
        << "ab\ncd" << 1 << keys({{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, {}}});
    // Ctrl+Z, then Ctrl+Shift+Z, after typing "cd".
    QTest::newRow("undo and redo of typing") << "ab" << 2 << Actions([](QWidget* edit, QWidget*) {
        QTest::keyClicks(edit, "cd");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    });
    QTest::newRow("undo and redo of Backspace")
        << "abc" << 3
        << keys({{Qt::Key_Backspace, {}},
                 {Qt::Key_Backspace, {}},
                 {Qt::Key_Z, Qt::ControlModifier},
                 {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
    QTest::newRow("a selection cleared by an arrow")
        << "Ahoj" << 1 << keys({{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, {}}});
    // The pasted text holds a newline, so the paste makes a new paragraph.
    QTest::newRow("paste") << "ab" << 1 << Actions([](QWidget* edit, QWidget*) {
        QApplication::clipboard()->setText("x\ny");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    });
    // Shift+Right selects "a", then Ctrl+X cuts it.
    QTest::newRow("cut") << "abc" << 0 << Actions([](QWidget* edit, QWidget*) {
        QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    });
    // Past the end of the first line, whatever the fonts.
    QTest::newRow("click") << "Ahoj\nsvet" << 0 << Actions([](QWidget*, QWidget* viewport) {
        // Six pixels down lies on the first line; two pixels in from the viewport's right edge.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 2, 6));
    });
    // Shift+click from 1 selects from 1 to where the click lands.
    QTest::newRow("Shift+click") << "Ahoj\nsvet" << 1 << Actions([](QWidget*, QWidget* viewport) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(viewport->width() - 2, 6));
    });
}

void TextBoxAccessibleTest::eventsAsQt() {
    // Where Qt may or may not send events (offscreen, Windows), this runs as another test, on a
    // screen reader's bus of its own (tests/support/on-accessibility-bus.sh).
    if (!qEnvironmentVariableIsSet("SIFROVANIE_ON_BUS")) {
        // Without the bus variable, the test is skipped.
        QSKIP("Runs on a screen reader's bus: text_box_accessible_events");
    }
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(Actions, actions);
    // told[0] is the box's summary and told[1] is the QPlainTextEdit's.
    QString told[2];
    for (int which = 0; which < 2; ++which) {
        // The unique_ptr owns whichever widget this run makes. box is non-null only on the run
        // that makes a TextBox.
        std::unique_ptr<QWidget> edit;
        QWidget* viewport = nullptr;
        TextBox* box = nullptr;
        if (which == 0) {
            box = new TextBox(nullptr);
            edit.reset(box);
            box->replaceText(text);
            box->setCursorPosition(cursor);
            viewport = box->viewport();
        } else {
            auto* plain = new QPlainTextEdit;
            edit.reset(plain);
            plain->setPlainText(text);
            QTextCursor moved = plain->textCursor();
            moved.setPosition(cursor);
            plain->setTextCursor(moved);
            viewport = plain->viewport();
        }
        // The same size for both widgets, so a click lands at the same place in each.
        edit->resize(300, 100);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        // Activated and focused before the keys, so that the key clicks reach this widget.
        edit->activateWindow();
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(edit.get()));
        // Cleared only after setup, so only the actions' events are compared.
        sent.clear();
        watched = edit.get();
        actions(edit.get(), viewport);
        // Reset before summary, so nothing after the actions is kept.
        watched = nullptr;
        told[which] = summary(sent);
        if (box != nullptr) {
            // The box tells what it removed, not spaces: the changes it told, played on the
            // text it had, make the text it has.
            QCOMPARE(replayed(text, sent), TextBox::withNewlines(box->text()));
        }
    }
    // Both widgets must have sent the same events in the same order.
    QCOMPARE(told[0], told[1]);
}

// Creates the application Qt Test needs and runs every slot of the class in order, beginning with
// initTestCase.
QTEST_MAIN(TextBoxAccessibleTest)
#include "text_box_accessible_test.moc"
