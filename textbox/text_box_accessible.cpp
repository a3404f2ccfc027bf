#include "text_box_accessible.h"

#include "text_box.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace {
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
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override {
        // A line is a line as the box shows it; other boundaries as Qt finds them.
        if (boundaryType != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset,
                                                          endOffset);
        }
        const qsizetype line =
            box()->lineAt(std::clamp<qsizetype>(offset, 0, box()->text().size()));
        *startOffset = static_cast<int>(box()->lineStart(line));
        *endOffset = static_cast<int>(line + 1 < box()->lineCount() ? box()->lineStart(line + 1)
                                                                    : box()->text().size());
        return text(*startOffset, *endOffset);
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
