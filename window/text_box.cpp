#include "text_box.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
bool allowsBreak(QChar c) {
    switch (c.unicode()) {
    case 0x00A0: // no-break space
    case 0x2007: // figure space
    case 0x202F: // narrow no-break space
        return false;
    default:
        return c.isSpace(); // spaces, tabs and the paragraph and line separators
    }
}
} // namespace

bool hasLongRun(QStringView text, qsizetype longRun) {
    qsizetype run = 0;
    for (QChar c : text) {
        run = allowsBreak(c) ? 0 : run + 1;
        if (run >= longRun) {
            return true;
        }
    }
    return false;
}

TextBox::TextBox(Wrap wrap, QWidget* parent) : QPlainTextEdit(parent), m_wrap(wrap) {
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Same family and size as every control; without kerning and ligatures, as a Windows text
    // box draws Latin text, which halves the time Qt takes to lay out a long text.
    QFont unshaped = font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    if (m_wrap == Wrap::Anywhere) {
        setWordWrapMode(QTextOption::WrapAnywhere);
    } else {
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The document reports a change before it lays the changed text out, so a switch made
        // there still comes in time.
        connect(document(), &QTextDocument::contentsChange, this, &TextBox::onContentsChange);
    }
}

void TextBox::replaceText(const QString& text) {
    prepareFor(text);
    // Through a cursor rather than setPlainText, which lays the new text out before the
    // document reports the change.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    if (text.isEmpty()) {
        all.removeSelectedText();
    } else {
        all.insertText(text);
    }
}

void TextBox::appendText(const QString& text) {
    prepareFor(text);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (source != nullptr && source->hasText()) {
        prepareFor(source->text());
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TextBox::prepareFor(QStringView inserted) {
    if (m_wrap == Wrap::WordsUnlessLongRun && hasLongRun(inserted)) {
        setWordWrapMode(QTextOption::WrapAnywhere);
    }
}

void TextBox::onContentsChange(int position, int /*charsRemoved*/, int charsAdded) {
    // A long run that now touches the change lies within longRun characters of it, so the
    // inserted text and that much on either side are enough to look at.
    const int reach = static_cast<int>(longRun);
    const int length = document()->characterCount() - 1; // without the final separator
    const int from = std::max(0, position - reach);
    const int to = std::min(length, position + charsAdded + reach);
    if (from >= to) {
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // the box is empty
        return;
    }
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    if (hasLongRun(range.selectedText())) {
        setWordWrapMode(QTextOption::WrapAnywhere);
    } else if (from == 0 && to == length) {
        // The whole text was looked at, so a run that made the box switch is gone.
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}
