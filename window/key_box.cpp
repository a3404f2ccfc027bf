#include "key_box.h"

#include "window_logic.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <limits>
#include <optional>

namespace {
// The control character a key press stands for, as Windows sends it to a text box: Ctrl with a
// letter is a control character whatever text the platform attached (Qt Test attaches "v" to
// Ctrl+V); nothing for a key press that is no control character.
std::optional<char32_t> controlCode(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    // Ctrl+Alt is AltGr on Windows keyboards: its characters count as typed text.
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier) &&
        key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<char32_t>(key - Qt::Key_A + 1);
    }
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Backspace:
        return ctrl ? controlChar::deleteWord : controlChar::backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ctrl ? controlChar::lineFeed : controlChar::carriageReturn;
    case Qt::Key_Escape:
        return controlChar::escape;
    default:
        return std::nullopt;
    }
}

// What the box does with a key press that carries text and is no control code above.
enum class TypedText { characters, shortcut, none };

TypedText typedText(const QKeyEvent& event) {
    const QString text = event.text();
    const int key = event.key();
    if (text.isEmpty() || key == Qt::Key_Delete || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        return TypedText::none; // editing and focus keys: Delete carries "\x7f"
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (ctrl != alt) {
        // Ctrl or Alt alone makes a shortcut, not a character, unless Ctrl gives a control
        // character (Ctrl+[ is Escape, as Windows sends it to a text box).
        return text.size() == 1 && text.front().unicode() < 0x20 ? TypedText::characters
                                                                 : TypedText::shortcut;
    }
    return TypedText::characters; // plain, Shift or AltGr (Ctrl+Alt) typing
}
} // namespace

KeyBox::KeyBox(WindowServices& services, QWidget* parent)
    : QLineEdit(parent), m_services(services) {
    // QLineEdit would cut a pasted key at 32,767 characters; a key has no such limit.
    setMaxLength(std::numeric_limits<int>::max());
}

QString KeyBox::filtered(const QString& typed) {
    QString accepted;
    for (char32_t c : typed.toStdU32String()) {
        if (const std::optional<char32_t> result = filterKeyChar(c, m_services)) {
            accepted += QString::fromUcs4(&*result, 1);
        }
    }
    return accepted;
}

void KeyBox::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<char32_t> code = controlCode(*event)) {
        event->accept();
        if (filterKeyChar(*code, m_services) == controlChar::backspace) {
            backspace(); // Backspace and Ctrl+H, the same character
        }
        return; // the filter has refused or swallowed the rest, Enter included
    }
    switch (typedText(*event)) {
    case TypedText::characters: {
        // Every character, format and private-use ones included, passes the filter: the box
        // never inserts typed text by itself.
        event->accept();
        const QString accepted = filtered(event->text());
        if (!accepted.isEmpty()) {
            insert(accepted);
        }
        return;
    }
    case TypedText::shortcut:
        event->ignore(); // no character: nothing is inserted, and no message
        return;
    case TypedText::none:
        break;
    }
    QLineEdit::keyPressEvent(event); // arrows, Home, Delete, Shift+Insert and the like
}

void KeyBox::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent checked(event->preeditString(), event->attributes());
    const QString accepted = filtered(event->commitString());
    // A commit refused as a whole replaces nothing: the text it was to replace stays.
    if (accepted.isEmpty()) {
        checked.setCommitString(QString());
    } else {
        checked.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    }
    QLineEdit::inputMethodEvent(&checked);
    event->accept();
}
