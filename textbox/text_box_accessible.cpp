#include "text_box_accessible.h"

#include "line_breaker.h"
#include "text_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
    bool isEmpty() const { return start == end; }
};

// A query looks this far either side of its offset and no farther, so that it costs the same in
// ten million characters as in ten. A word, sentence or paragraph longer than this is read in
// pieces that start at multiples of `pieceLength` (moved to the next cluster boundary): every
// offset inside the unit finds the same pieces, so a screen reader walking by units meets each
// piece once.
constexpr qsizetype reach = 8192;
constexpr qsizetype pieceLength = 4096;
static_assert(2 * pieceLength <= reach);
// How far a scan goes to tell a unit of `reach` units from a longer one.
constexpr qsizetype look = reach + 1;

bool isSeparator(QChar c) {
    return c.unicode() == 0x2029 || c.unicode() == 0x2028;
}

bool isGraphemeBoundary(const QString& text, qsizetype position) {
    if (position <= 0 || position >= text.size()) {
        return true;
    }
    const qsizetype from = std::max<qsizetype>(0, position - 32);
    const qsizetype to = std::min(text.size(), position + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    return finder.isAtBoundary();
}

qsizetype nextGrapheme(const QString& text, qsizetype position) {
    if (position >= text.size()) {
        return text.size();
    }
    const qsizetype from = std::max<qsizetype>(0, position - 32);
    const qsizetype to = std::min(text.size(), position + 64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
}

qsizetype previousGrapheme(const QString& text, qsizetype position) {
    if (position <= 0) {
        return 0;
    }
    const qsizetype from = std::max<qsizetype>(0, position - 64);
    const qsizetype to = std::min(text.size(), position + 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + previous;
}

// The character (grapheme cluster) that holds `position`, which is inside the text.
Range characterAt(const QString& text, qsizetype position) {
    const qsizetype start =
        isGraphemeBoundary(text, position) ? position : previousGrapheme(text, position);
    return {start, nextGrapheme(text, position)};
}

// The piece of a unit that holds `inside`; `start` and `end` are the unit's, or -1 where they
// lie beyond reach.
Range pieceOf(const QString& text, qsizetype start, qsizetype end, qsizetype inside) {
    if (start >= 0 && end >= 0 && end - start <= reach) {
        return {start, end};
    }
    const auto cut = [&](qsizetype k) {
        const qsizetype at = std::min(k * pieceLength, text.size());
        return isGraphemeBoundary(text, at) ? at : nextGrapheme(text, at);
    };
    qsizetype k = inside / pieceLength;
    if (cut(k) > inside) {
        --k;
    }
    return {std::max(start, cut(k)), end < 0 ? cut(k + 1) : std::min(end, cut(k + 1))};
}

// Where the last separator before `position` ends (0 at the text's start), or -1 beyond reach.
qsizetype paragraphStart(const QString& text, qsizetype position) {
    const qsizetype limit = std::max<qsizetype>(0, position - look);
    for (qsizetype i = position; i > limit; --i) {
        if (isSeparator(text[i - 1])) {
            return i;
        }
    }
    return limit == 0 ? 0 : -1;
}

// The first separator at or after `position` (the text's size if none), or -1 beyond reach.
qsizetype paragraphEnd(const QString& text, qsizetype position) {
    const qsizetype limit = std::min(text.size(), position + look);
    for (qsizetype i = position; i < limit; ++i) {
        if (isSeparator(text[i])) {
            return i;
        }
    }
    return limit == text.size() ? limit : -1;
}

// For units that never hold a separator: the position inside the unit that ends at `position`
// when it is a separator or the text's end, or -1 for an empty paragraph there.
qsizetype insideParagraph(const QString& text, qsizetype position) {
    if (position < text.size() && !isSeparator(text[position])) {
        return position;
    }
    return position == 0 || isSeparator(text[position - 1]) ? -1 : position - 1;
}

Range paragraphAt(const QString& text, qsizetype position) {
    const qsizetype inside = insideParagraph(text, position);
    if (inside < 0) {
        return {position, position};
    }
    return pieceOf(text, paragraphStart(text, inside), paragraphEnd(text, inside), inside);
}

// Sentences as Unicode finds them, each with the white space after it, inside its paragraph.
Range sentenceAt(const QString& text, qsizetype position) {
    const qsizetype inside = insideParagraph(text, position);
    if (inside < 0) {
        return {position, position};
    }
    const qsizetype paragraphFrom = paragraphStart(text, inside);
    const qsizetype paragraphTo = paragraphEnd(text, inside);
    const qsizetype from = paragraphFrom >= 0 ? paragraphFrom : inside - look;
    const qsizetype to = paragraphTo >= 0 ? paragraphTo : inside + look;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text.constData() + from, to - from);
    finder.setPosition(inside - from);
    qsizetype start = finder.isAtBoundary() ? inside - from : finder.toPreviousBoundary();
    start = start <= 0 && paragraphFrom < 0 ? -1 : from + std::max<qsizetype>(0, start);
    finder.setPosition(inside - from);
    qsizetype end = finder.toNextBoundary();
    end = end < 0 || from + end >= to ? (paragraphTo < 0 ? -1 : to) : from + end;
    return pieceOf(text, start, end, inside);
}

// Words are runs of letters, digits and marks, or of other visible characters, as Ctrl+arrows
// and a double click find them; white space and separators between them are gaps.
enum class Run { Gap, Letters, Signs };

Run runOf(QChar c) {
    if (isSeparator(c) || c.isSpace()) {
        return Run::Gap;
    }
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == QLatin1Char('_')) {
        return Run::Letters;
    }
    return Run::Signs;
}

// The run (or its piece) that holds `position`, which is inside the text.
Range runAt(const QString& text, qsizetype position) {
    const Run kind = runOf(text[position]);
    qsizetype start = position;
    const qsizetype back = std::max<qsizetype>(0, position - look);
    while (start > back && runOf(text[start - 1]) == kind) {
        --start;
    }
    qsizetype end = position + 1;
    const qsizetype forward = std::min(text.size(), position + look);
    while (end < forward && runOf(text[end]) == kind) {
        ++end;
    }
    if (start == back && back > 0 && runOf(text[back - 1]) == kind) {
        start = -1;
    }
    if (end == forward && forward < text.size() && runOf(text[forward]) == kind) {
        end = -1;
    }
    return pieceOf(text, start, end, position);
}

bool isGap(const QString& text, const Range& run) {
    return runOf(text[run.start]) == Run::Gap;
}

// The word that holds the position; in white space or at the paragraph's end, the word before
// it in the same paragraph, as Qt's text boxes tell screen readers; else empty.
Range wordAt(const QString& text, qsizetype position) {
    if (text.isEmpty()) {
        return {};
    }
    // The run that holds the position, or at the end of the text the last one.
    const Range run = runAt(text, std::min(position, text.size() - 1));
    if (!isGap(text, run)) {
        return run;
    }
    for (qsizetype i = run.start; i < position; ++i) {
        if (isSeparator(text[i])) {
            return {position, position};
        }
    }
    if (run.start == 0) {
        return {position, position};
    }
    const Range before = runAt(text, run.start - 1);
    return isGap(text, before) ? Range{position, position} : before;
}
// Screen readers reach the box through Qt's text interfaces; positions are UTF-16 units of the
// box's text, each separator one unit that reads as "\n".
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return TextBox::withNewlines(box()->text());
        }
        return QAccessibleWidget::text(kind);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelection()) {
            *startOffset = static_cast<int>(box()->selectionStart());
            *endOffset = static_cast<int>(box()->selectionEnd());
        }
    }
    int selectionCount() const override { return box()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            box()->setCursorPosition(box()->cursorPosition());
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            box()->setCursorPosition(startOffset);
            box()->setCursorPosition(endOffset, true);
        }
    }
    int cursorPosition() const override { return static_cast<int>(box()->cursorPosition()); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, box()->text().size());
        const qsizetype end = std::clamp<qsizetype>(endOffset, start, box()->text().size());
        return TextBox::withNewlines(box()->text().mid(start, end - start));
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override {
        return answer(before(boundaryType, offset), startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override {
        return answer(at(boundaryType, offset), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override {
        return answer(after(boundaryType, offset), startOffset, endOffset);
    }

    int characterCount() const override { return static_cast<int>(box()->text().size()); }
    QRect characterRect(int offset) const override {
        const QRect rect = box()->characterRect(offset);
        return QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return static_cast<int>(box()->positionAt(box()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override {
        box()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    void deleteText(int startOffset, int endOffset) override {
        box()->replaceRange(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override {
        box()->replaceRange(offset, offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        box()->replaceRange(startOffset, endOffset, text);
    }

private:
    TextBox* box() const { return static_cast<TextBox*>(widget()); }
    const QString& content() const { return box()->text(); }

    QString answer(Range range, int* startOffset, int* endOffset) const {
        *startOffset = static_cast<int>(range.start);
        *endOffset = static_cast<int>(range.end);
        return text(*startOffset, *endOffset);
    }

    // A line as the box shows it, without its separator, nor the white space that hangs past
    // the edge where it wraps (the caret's End stops before it too).
    Range line(qsizetype index) const {
        const QString& text = content();
        const qsizetype start = box()->lineStart(index);
        const bool last = index + 1 >= box()->lineCount();
        qsizetype end = last ? text.size() : box()->lineStart(index + 1);
        if (end > start && isSeparator(text[end - 1])) {
            --end;
        } else if (!last) {
            while (end > start && linebreak::breaksAfter(text[end - 1].unicode())) {
                --end;
            }
        }
        return {start, end};
    }

    Range at(QAccessible::TextBoundaryType type, qsizetype offset) const {
        const QString& text = content();
        offset = std::clamp<qsizetype>(offset, 0, text.size());
        switch (type) {
        case QAccessible::CharBoundary:
            return offset == text.size() ? Range{offset, offset} : characterAt(text, offset);
        case QAccessible::WordBoundary:
            return wordAt(text, offset);
        case QAccessible::SentenceBoundary:
            return sentenceAt(text, offset);
        case QAccessible::ParagraphBoundary:
            return paragraphAt(text, offset);
        case QAccessible::LineBoundary:
            return line(box()->lineAt(offset));
        case QAccessible::NoBoundary:
            break;
        }
        return {0, text.size()};
    }

    Range before(QAccessible::TextBoundaryType type, qsizetype offset) const {
        const QString& text = content();
        offset = std::clamp<qsizetype>(offset, 0, text.size());
        const Range here = at(type, offset);
        switch (type) {
        case QAccessible::WordBoundary: {
            // Back over one gap of white space to the word before it.
            const qsizetype from = here.isEmpty() ? offset : here.start;
            if (from == 0) {
                return {};
            }
            const Range run = runAt(text, from - 1);
            if (!isGap(text, run)) {
                return run;
            }
            return run.start == 0 ? Range{} : runAt(text, run.start - 1);
        }
        case QAccessible::LineBoundary: {
            const qsizetype index = box()->lineAt(offset);
            return index == 0 ? Range{} : line(index - 1);
        }
        case QAccessible::NoBoundary:
            return here;
        default:
            return here.start == 0 ? Range{} : at(type, here.start - 1);
        }
    }

    Range after(QAccessible::TextBoundaryType type, qsizetype offset) const {
        const QString& text = content();
        const qsizetype size = text.size();
        offset = std::clamp<qsizetype>(offset, 0, size);
        const Range here = at(type, offset);
        const Range none{size, size};
        switch (type) {
        case QAccessible::WordBoundary: {
            // Over one gap of white space to the word after it.
            const qsizetype from = here.isEmpty() ? offset : here.end;
            if (from >= size) {
                return none;
            }
            const Range run = runAt(text, from);
            if (!isGap(text, run)) {
                return run;
            }
            return run.end >= size ? none : runAt(text, run.end);
        }
        case QAccessible::LineBoundary: {
            const qsizetype index = box()->lineAt(offset);
            return index + 1 >= box()->lineCount() ? none : line(index + 1);
        }
        case QAccessible::CharBoundary:
            return here.end >= size ? none : at(type, here.end);
        case QAccessible::NoBoundary:
            return here;
        default:
            // Sentences and paragraphs end before a separator: the next one starts after it.
            if (here.end >= size) {
                return none;
            }
            return at(type, isSeparator(text[here.end]) ? here.end + 1 : here.end);
        }
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("TextBox") && object != nullptr && object->isWidgetType()) {
        return new TextBoxAccessible(static_cast<TextBox*>(object));
    }
    return nullptr;
}
} // namespace

void installTextBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}
