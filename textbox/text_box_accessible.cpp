#include "text_box_accessible.h"

#include "line_breaker.h"
#include "text_boundaries.h"
#include "text_box.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace {
using boundaries::Range;

bool isSeparator(QChar c) {
    return linebreak::isSeparator(c.unicode());
}

bool isEmpty(const Range& range) {
    return range.start == range.end;
}

// The character (grapheme cluster) that holds a position inside the text.
Range characterAt(const QString& text, qsizetype position) {
    const qsizetype start = boundaries::isGraphemeBoundary(text, position)
                                ? position
                                : boundaries::previousGrapheme(text, position);
    return {start, boundaries::nextGrapheme(text, position)};
}

// The word that holds the position; in white space or at the paragraph's end, the word before
// it in the same paragraph, as Qt's text boxes tell screen readers; else empty.
Range wordAt(const QString& text, qsizetype position) {
    if (text.isEmpty()) {
        return {};
    }
    // The run that holds the position, or at the end of the text the last one.
    const Range run = boundaries::runAt(text, std::min(position, text.size() - 1));
    if (!boundaries::isWhiteSpaceRun(text, run)) {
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
    const Range before = boundaries::runAt(text, run.start - 1);
    return boundaries::isWhiteSpaceRun(text, before) ? Range{position, position} : before;
}

// Screen readers reach the box through Qt's text interfaces; positions are UTF-16 units of the
// box's text, each separator one unit that reads as "\n".
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText), m_box(box) {}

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
        const QString& all = box()->text();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, all.size());
        const qsizetype end = std::clamp<qsizetype>(endOffset, start, all.size());
        // The whole text is shared, not copied, unless it has separators to show as "\n".
        return TextBox::withNewlines(start == 0 && end == all.size() ? all
                                                                     : all.mid(start, end - start));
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
    // A character scrolled out of view has no place on the screen. Qt's AT-SPI bridge asks for
    // every character of a range, millions for the whole text: those cost a comparison each.
    QRect characterRect(int offset) const override {
        if (!m_box->isShown(offset)) {
            return {};
        }
        // Of a line cut off at the bottom, the part in view.
        const QWidget* view = m_box->viewport();
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        return m_box->characterRect(offset).translated(origin).intersected(
            QRect(origin, view->size()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inView = box()->viewport()->mapFromGlobal(point);
        if (!box()->viewport()->rect().contains(inView)) {
            return -1;
        }
        return static_cast<int>(box()->positionAt(inView));
    }
    // Only the view moves: the caret and the selection stay where the user left them.
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->scrollToRange(startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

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
    TextBox* box() const { return m_box; }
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
            return boundaries::sentenceAt(text, offset);
        case QAccessible::ParagraphBoundary:
            return boundaries::paragraphAt(text, offset);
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
            const qsizetype from = isEmpty(here) ? offset : here.start;
            if (from == 0) {
                return {};
            }
            const Range run = boundaries::runAt(text, from - 1);
            if (!boundaries::isWhiteSpaceRun(text, run)) {
                return run;
            }
            return run.start == 0 ? Range{} : boundaries::runAt(text, run.start - 1);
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
            const qsizetype from = isEmpty(here) ? offset : here.end;
            if (from >= size) {
                return none;
            }
            const Range run = boundaries::runAt(text, from);
            if (!boundaries::isWhiteSpaceRun(text, run)) {
                return run;
            }
            return run.end >= size ? none : boundaries::runAt(text, run.end);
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

    TextBox* const m_box;
};

// As Qt's boxes tell them (IAccessible2's names, which Qt's bridge turns into AT-SPI's): the
// font, over a run that is a paragraph's text or the separator after it, so that a client
// walking the runs by their ends goes on to the next.
QString TextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const QString& text = content();
    const qsizetype count = text.size();
    qsizetype at = offset == -2 ? box()->cursorPosition() : offset;
    if (at == -1 || at == count) {
        at = count - 1;
    }
    if (at < 0 || at > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    Range run{at, at + 1};
    if (text[at].unicode() != u'\u2029') {
        run = {boundaries::paragraphStart(text, at), boundaries::paragraphEnd(text, at)};
    }
    *startOffset = static_cast<int>(run.start);
    *endOffset = static_cast<int>(run.end);

    const QFont font = box()->font();
    QString family = font.family();
    for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'}) {
        family.replace(special, QStringLiteral("\\") + special);
    }
    QString attributes;
    const auto add = [&attributes](const char* name, const QString& value) {
        attributes += QLatin1String(name) + QLatin1Char(':') + value + QLatin1Char(';');
    };
    if (!family.isEmpty()) {
        add("font-family", QLatin1Char('"') + family + QLatin1Char('"'));
    }
    if (const int size = static_cast<int>(font.pointSize()); size != 0) {
        add("font-size", QStringLiteral("%1pt").arg(size));
    }
    add("font-weight", QLatin1String(font.weight() > QFont::Normal ? "bold" : "normal"));
    add("font-style", QLatin1String(font.style() == QFont::StyleItalic    ? "italic"
                                    : font.style() == QFont::StyleOblique ? "oblique"
                                                                          : "normal"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt's own boxes tell strike-through too from 6.8 on.
    add("text-line-through-type", QLatin1String(font.strikeOut() ? "single" : "none"));
#endif
    if (font.underline()) {
        add("text-underline-style", QStringLiteral("solid"));
        add("text-underline-type", QStringLiteral("single"));
    }
    // A paragraph's direction is that of its first strong character.
    const qsizetype paragraph = boundaries::paragraphStart(text, at);
    if (QStringView(text)
            .mid(paragraph, boundaries::paragraphEnd(text, at) - paragraph)
            .isRightToLeft()) {
        add("writing-mode", QStringLiteral("rl"));
    }
    add("text-position", QStringLiteral("baseline"));
    add("text-align", QStringLiteral("left"));
    return attributes;
}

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
