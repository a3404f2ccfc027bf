#pragma once

// What the window tests share: driving the real window as a user does
// (context-menu paste, message boxes dismissed with OK) and reading back what its boxes hold in
// the form the commands see. Written from what the boxes show, without the window's own
// conversions, so that those are checked too.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include "text_box.h"

#include <memory>
#include <string>
#include <string_view>

namespace support {

// UTF-16 as code points, a surrogate pair as one; a lone surrogate reads as U+FFFD, as Qt
// reads it when it converts a box's text.
inline std::u32string codePoints(QStringView text) {
    // Through raw pointers: this runs on every box after every step of the soak, in debug and
    // sanitizer builds too.
    std::u32string out(static_cast<std::size_t>(text.size()), U'\0');
    char32_t* to = out.data();
    const char16_t* from = text.utf16();
    const char16_t* const end = from + text.size();
    while (from != end) {
        const char16_t c = *from++;
        if (QChar::isHighSurrogate(c) && from != end && QChar::isLowSurrogate(*from)) {
            *to++ = QChar::surrogateToUcs4(c, *from++);
        } else if (QChar::isSurrogate(c)) {
            *to++ = U'\uFFFD';
        } else {
            *to++ = c;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

// Code points as UTF-16. Built by hand: QString::fromUcs4 drops a leading U+FEFF as a byte
// order mark.
inline QString qstr(std::u32string_view text) {
    QString out(2 * static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = to;
    for (const char32_t c : text) {
        if (QChar::requiresSurrogates(c)) {
            *to++ = QChar::highSurrogate(c);
            *to++ = QChar::lowSurrogate(c);
        } else {
            *to++ = static_cast<char16_t>(c);
        }
    }
    out.truncate(to - begin);
    return out;
}

// A multi-line box's text as the commands see it. The box keeps each line break as one
// paragraph separator (U+2029), or a line separator (U+2028) for Shift+Enter; the commands see
// either as CR LF, two characters. No-break spaces stay as they are.
inline std::u32string boxField(const TextBox& box) {
    const std::u32string raw = codePoints(box.text());
    std::u32string out(2 * raw.size(), U'\0');
    char32_t* to = out.data();
    for (const char32_t c : raw) {
        if (c == U'\u2029' || c == U'\u2028') {
            *to++ = U'\r';
            *to++ = U'\n';
        } else {
            *to++ = c;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

// What a multi-line box makes of text inserted into it (a paste, or a command appending): CR LF,
// a lone CR, a lone LF and U+2029 each become one paragraph break, U+2028 stays a line
// separator; all of them reach the commands as CR LF.
inline std::u32string asBoxText(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
            ++i;
            out += U"\r\n";
        } else if (c == U'\r' || c == U'\n' || c == U'\u2029' || c == U'\u2028') {
            out += U"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Both cases of an ASCII letter count as the capital.
inline bool isAsciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

inline int letterIndex(char32_t c) {
    return static_cast<int>(c >= U'a' ? c - U'a' : c - U'A');
}

// The Vigenere table row by row: cipher = A + (plain + key) mod 26, ASCII letters only, the key
// used cyclically and moved on only by an enciphered letter. The key holds letters only.
inline std::u32string vigenere(std::u32string_view plaintext, std::u32string_view key) {
    std::u32string out;
    std::size_t g = 0;
    for (char32_t c : plaintext) {
        if (!isAsciiLetter(c)) {
            continue;
        }
        out += static_cast<char32_t>(U'A' + (letterIndex(c) + letterIndex(key[g])) % 26);
        g = (g + 1) % key.size();
    }
    return out;
}

enum class MenuAction { Paste, SelectAll };

// Runs an action of a box's standard context menu as a click on it would: not at all when the
// menu shows it disabled (an empty clipboard, an empty box). Returns whether it ran.
inline bool runContextAction(QWidget* box, MenuAction which) {
    std::unique_ptr<QMenu> menu;
    QString lineEditText;
    if (auto* multiLine = qobject_cast<TextBox*>(box)) {
        menu.reset(multiLine->createStandardContextMenu());
    } else {
        menu.reset(qobject_cast<QLineEdit*>(box)->createStandardContextMenu());
        lineEditText =
            which == MenuAction::Paste ? QLineEdit::tr("&Paste") : QLineEdit::tr("Select All");
    }
    const QString objectName =
        which == MenuAction::Paste ? QStringLiteral("edit-paste") : QStringLiteral("select-all");
    for (QAction* action : menu->actions()) {
        // The plain-text box names its actions; QLineEdit's are known by their (translated)
        // caption, without the shortcut after the tab.
        const bool match = action->objectName() == objectName ||
                           (!lineEditText.isEmpty() &&
                            action->text().section(QLatin1Char('\t'), 0, 0) == lineEditText);
        if (match) {
            if (!action->isEnabled()) {
                return false;
            }
            action->trigger();
            return true;
        }
    }
    qFatal("no such action in the context menu of %s", qPrintable(box->objectName()));
}

// Leaves out two warnings that say nothing about the window and would come thousands of times:
// Qt Test's on a key press that a box leaves unused (a control character, Escape), and the
// offscreen platform's on a window it cannot size. Everything else goes to Qt Test's own log.
inline void quietenQtTestNoise() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith(QLatin1String("Keyboard event not accepted")) ||
                text.contains(QLatin1String("propagateSizeHints"))) {
                return;
            }
            previous(type, context, text);
        });
}

// While it lives, dismisses every message box that comes up by clicking its OK button, as a
// user would, and keeps what each box said.
class MessageCatcher {
public:
    MessageCatcher() {
        // A zero timer runs inside the message box's own event loop, once the box is up.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { dismiss(); });
        m_timer.start();
    }

    QStringList texts;
    QStringList titles;
    QStringList oddities;    // a modal box that was not a plain message box with one OK button
    QList<bool> waitCursors; // whether the wait cursor was on while each box was up

private:
    void dismiss() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* ok = box != nullptr ? box->button(QMessageBox::Ok) : nullptr;
        if (ok == nullptr || box->buttons().size() != 1) {
            oddities << modal->metaObject()->className() + QStringLiteral(" ") +
                            modal->windowTitle();
            modal->close();
            return;
        }
        titles << box->windowTitle();
        texts << box->text();
        waitCursors << (QApplication::overrideCursor() != nullptr);
        ok->click();
    }

    QTimer m_timer;
};

} // namespace support
