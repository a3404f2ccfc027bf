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
