#include "wrap_guard.h"

#include <QPlainTextEdit>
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

WrapGuard::WrapGuard(QPlainTextEdit* box) : QObject(box), m_box(box) {
    m_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The document emits contentsChange before it lays out the changed text, so a switch made
    // here comes in time.
    connect(m_box->document(), &QTextDocument::contentsChange, this, &WrapGuard::onContentsChange);
}

void WrapGuard::onContentsChange(int position, int /*charsRemoved*/, int charsAdded) {
    // A long run that now touches the change lies within longRun characters of it, so the
    // inserted text and that much on either side are enough to look at.
    const int reach = static_cast<int>(longRun);
    const int length = m_box->document()->characterCount() - 1; // without the final separator
    const int from = std::max(0, position - reach);
    const int to = std::min(length, position + charsAdded + reach);
    if (from >= to) {
        m_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return;
    }
    QTextCursor cursor(m_box->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const bool longRunFound = hasLongRun(cursor.selectedText());
    if (longRunFound) {
        m_box->setWordWrapMode(QTextOption::WrapAnywhere);
    } else if (from == 0 && to == length) {
        // The whole text was looked at, so a run that made the box switch is gone.
        m_box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}
