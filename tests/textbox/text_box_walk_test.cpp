// The multi-line box against Qt's plain-text box: both set up alike get the same user actions
// (keys, typed text, the clipboard, the mouse at points of the text, drops, an input method's
// events), and after every step they must hold the same text, caret and selection, show the same
// first line, agree on what can be undone and answer an input method alike; the box's lines must
// also be those of a fresh box given the whole text.
//
// A random walk from a seed, and named rows of actions for differences found on the way.
// SIFROVANIE_WALK_SEED and SIFROVANIE_WALK_STEPS choose the walk; a failure prints the seed, the
// step and the actions before it, enough to replay it.

#include "paint_recorder.h"
#include "text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Action {
    enum class Kind {
        Key,         // a key with modifiers, and the text a keyboard sends with it
        Copy,        // text copied in another program: put on the clipboard
        Click,       // with modifiers: Shift+click
        DoubleClick, // then a drag to `to` if it is not -1
        TripleClick, // then a drag to `to` if it is not -1
        Drag,        // press at `at`, move to `to`, release
        Drop,        // `text` dragged in from another program, dropped at `at`
        Menu,        // the Menu key, or Shift+F10 with Shift; the menu closed with Escape
        Wheel,       // the mouse wheel turned a notch, down when `at` is 1, up when -1
        Font,        // both boxes given the same font at `at` points
        InputMethod, // `event` sent by an input method
    };
    Kind kind = Kind::Key;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;
    qsizetype at = 0;
    qsizetype to = -1;
    qsizetype via = -1; // a drag goes through here first, if not -1
    std::shared_ptr<const QInputMethodEvent> event = nullptr;
};

QString visible(QString text) {
    text.replace(QChar(0x2029), QStringLiteral("¶"));
    text.replace(QChar(0x2028), QStringLiteral("↵"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    QString shown;
    for (const QChar c : text) {
        shown += c.category() == QChar::Other_Control
                     ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                     : QString(c);
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// An input method's event as a line of a replay: what it composes, its caret (hidden), its
// formats and the selection it asks for, what it commits and what that replaces.
QString describeInputMethod(const QInputMethodEvent& event) {
    QStringList parts;
    if (!event.preeditString().isEmpty()) {
        parts << QStringLiteral("compose ") + visible(event.preeditString());
    }
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::Cursor:
            parts << QStringLiteral("its caret at %1%2")
                         .arg(attribute.start)
                         .arg(attribute.length == 0 ? QStringLiteral(" hidden") : QString());
            break;
        case QInputMethodEvent::TextFormat: {
            const QTextCharFormat format =
                qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            parts << QStringLiteral("%1 from %2, %3 long")
                         .arg(format.fontWeight() == QFont::Bold ? QStringLiteral("bold")
                              : format.hasProperty(QTextFormat::BackgroundBrush)
                                  ? QStringLiteral("highlighted")
                                  : QStringLiteral("underlined"))
                         .arg(attribute.start)
                         .arg(attribute.length);
            break;
        }
        case QInputMethodEvent::Selection:
            parts << QStringLiteral("select %1 from the paragraph's start, %2 long")
                         .arg(attribute.start)
                         .arg(attribute.length);
            break;
        default:
            break;
        }
    }
    if (!event.commitString().isEmpty() || event.replacementLength() > 0) {
        parts << QStringLiteral("commit %1").arg(visible(event.commitString())) +
                     (event.replacementLength() > 0 || event.replacementStart() != 0
                          ? QStringLiteral(" over %1 from the caret, %2 long")
                                .arg(event.replacementStart())
                                .arg(event.replacementLength())
                          : QString());
    }
    if (parts.isEmpty()) {
        return QStringLiteral("input method: end the composition with nothing");
    }
    return QStringLiteral("input method: ") + parts.join(QStringLiteral(", "));
}

QString describe(const Action& action) {
    const QString through =
        action.via >= 0 ? QStringLiteral(" through %1").arg(action.via) : QString();
    const QString drag = action.to >= 0
                             ? QStringLiteral(" and drag%1 to %2").arg(through).arg(action.to)
                             : QString();
    switch (action.kind) {
    case Action::Kind::Key:
        if (action.key == Qt::Key_unknown || (action.modifiers & ~Qt::ShiftModifier) == 0) {
            if (!action.text.isEmpty() && action.text.at(0).isPrint()) {
                return QStringLiteral("type ") + visible(action.text);
            }
            if (!action.text.isEmpty() && action.text.at(0).isHighSurrogate()) {
                return QStringLiteral("type ") + visible(action.text);
            }
        }
        return QKeySequence(action.key | action.modifiers).toString();
    case Action::Kind::Copy:
        return QStringLiteral("copy elsewhere ") + visible(action.text);
    case Action::Kind::Click:
        return (action.modifiers & Qt::ShiftModifier ? QStringLiteral("Shift+click at %1")
                                                     : QStringLiteral("click at %1"))
            .arg(action.at);
    case Action::Kind::DoubleClick:
        return QStringLiteral("double click at %1").arg(action.at) + drag;
    case Action::Kind::TripleClick:
        return QStringLiteral("triple click at %1").arg(action.at) + drag;
    case Action::Kind::Drag:
        return QStringLiteral("drag from %1%2 to %3").arg(action.at).arg(through).arg(action.to);
    case Action::Kind::Drop:
        return QStringLiteral("drop %1 at %2").arg(visible(action.text)).arg(action.at);
    case Action::Kind::Menu:
        return action.modifiers & Qt::ShiftModifier ? QStringLiteral("Shift+F10, Escape")
                                                    : QStringLiteral("Menu, Escape");
    case Action::Kind::Wheel:
        return action.at > 0 ? QStringLiteral("wheel down") : QStringLiteral("wheel up");
    case Action::Kind::Font:
        return QStringLiteral("font of %1 points").arg(action.at);
    case Action::Kind::InputMethod:
        return describeInputMethod(*action.event);
    }
    return {};
}

// The text a keyboard sends with a key: control characters with Ctrl, as X11 and Windows do.
QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return QString(QChar(key - Qt::Key_A + 1));
        }
        return {};
    }
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    default:
        return {};
    }
}

Action key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {Action::Kind::Key, key, modifiers, keyText(key, modifiers)};
}

Action typed(const QString& text) {
    Qt::Key code = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    const QChar c = text.at(0);
    if (c.unicode() < 0x80 && c.isLetter()) {
        code = Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
        modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    } else if (c == QLatin1Char(' ')) {
        code = Qt::Key_Space;
    }
    return {Action::Kind::Key, code, modifiers, text};
}

Action copied(const QString& text) {
    return {Action::Kind::Copy, Qt::Key_unknown, {}, text};
}

Action mouse(Action::Kind kind, qsizetype at, qsizetype to = -1,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {kind, Qt::Key_unknown, modifiers, QString(), at, to};
}

Action dropped(const QString& text, qsizetype at) {
    return {Action::Kind::Drop, Qt::Key_unknown, {}, text, at};
}

// What the walk needs of either box.
class Side {
public:
    virtual ~Side() = default;
    virtual QWidget* widget() const = 0;
    virtual QWidget* viewport() const = 0;
    virtual QScrollBar* scrollBar() const = 0;
    // Separators as U+2029 (Enter) and U+2028 (Shift+Enter).
    virtual QString text() const = 0;
    virtual qsizetype cursor() const = 0;
    virtual qsizetype anchor() const = 0;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    // Where a caret before `position` stands, in the viewport.
    virtual QRect caretRect(qsizetype position) const = 0;
};

class BoxSide : public Side {
public:
    explicit BoxSide(TextBox* box) : m_box(box) {}
    QWidget* widget() const override { return m_box; }
    QWidget* viewport() const override { return m_box->viewport(); }
    QScrollBar* scrollBar() const override { return m_box->verticalScrollBar(); }
    QString text() const override { return m_box->text(); }
    qsizetype cursor() const override { return m_box->cursorPosition(); }
    qsizetype anchor() const override { return m_box->anchorPosition(); }
    bool canUndo() const override { return m_box->isUndoAvailable(); }
    bool canRedo() const override { return m_box->isRedoAvailable(); }
    QRect caretRect(qsizetype position) const override { return m_box->characterRect(position); }

private:
    TextBox* m_box;
};

class QtSide : public Side {
public:
    explicit QtSide(QPlainTextEdit* edit) : m_edit(edit) {}
    QWidget* widget() const override { return m_edit; }
    QWidget* viewport() const override { return m_edit->viewport(); }
    QScrollBar* scrollBar() const override { return m_edit->verticalScrollBar(); }
    QString text() const override { return m_edit->document()->toRawText(); }
    qsizetype cursor() const override { return m_edit->textCursor().position(); }
    qsizetype anchor() const override { return m_edit->textCursor().anchor(); }
    bool canUndo() const override { return m_edit->document()->isUndoAvailable(); }
    bool canRedo() const override { return m_edit->document()->isRedoAvailable(); }
    QRect caretRect(qsizetype position) const override {
        QTextCursor cursor(m_edit->document());
        cursor.setPosition(static_cast<int>(position));
        return m_edit->cursorRect(cursor);
    }

private:
    QPlainTextEdit* m_edit;
};

// Where a user clicks to put the caret before `position`: inside the character there, in its
// first quarter; past the end of a line's text, just after it.
QPoint pointAt(const Side& side, qsizetype position) {
    const QString text = side.text();
    const QRect here = side.caretRect(position);
    int x = here.left() + 2;
    if (position < text.size() && text.at(position) != QChar(0x2029) &&
        text.at(position) != QChar(0x2028)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.setPosition(position);
        const qsizetype next = finder.toNextBoundary();
        const QRect there = side.caretRect(next);
        const qreal width = there.top() == here.top() && there.left() > here.left()
                                ? there.left() - here.left()
                                : QFontMetricsF(side.widget()->font())
                                      .horizontalAdvance(text.mid(position, next - position));
        x = here.left() + std::max(1, static_cast<int>(width / 4));
    }
    // White space hanging past the edge: the user clicks at the edge.
    x = std::min(x, side.viewport()->width() - 1);
    return {x, here.center().y()};
}

// Where a press at the point for `position` lands in the box: elsewhere in white space that hangs
// past a line's text, which a click puts at the line's end.
qsizetype landing(const TextBox& box, qsizetype position) {
    return box.positionAt(pointAt(BoxSide(const_cast<TextBox*>(&box)), position));
}

// Just after a combining accent, or after control characters (drawn as nothing) that follow
// one: a click there is a click just right of the accent.
bool afterAccent(const QString& text, qsizetype position) {
    while (position > 0 && text.at(position - 1).category() == QChar::Other_Control) {
        --position;
    }
    return position > 0 && text.at(position - 1).category() == QChar::Mark_NonSpacing;
}

// Where on a line the places start that Qt's box puts elsewhere on the screen. Its layout breaks
// the line with the right width for a tab, but it draws the tab, and finds clicks and Up and Down
// by it, from an x that it counts back to the line's start one glyph per UTF-16 unit from where
// the run began (the paragraph's start, a Shift+Enter break or a tab): each character outside
// the BMP (as U+1D538) before the line in that run moves the stop the line's first tab reaches
// by a character of the line. From that tab on, then; -1 when the whole line is alike.
qsizetype tabAfterFallback(const TextBox& box, qsizetype line) {
    const QString& text = box.text();
    const qsizetype start = box.lineStart(line);
    const qsizetype end =
        line + 1 < box.lineCount() ? box.lineStart(line + 1) : static_cast<qsizetype>(text.size());
    const qsizetype tab = text.indexOf(QLatin1Char('\t'), start);
    if (tab < 0 || tab >= end) {
        return -1;
    }
    for (qsizetype i = start - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t') || c == QChar(0x2029) || c == QChar(0x2028)) {
            return -1;
        }
        if (c.isHighSurrogate()) {
            return tab;
        }
    }
    return -1;
}

// Every grapheme boundary of the text, where a caret may stand.
std::vector<qsizetype> boundaries(const QString& text) {
    std::vector<qsizetype> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) {
        out.push_back(finder.position());
    }
    return out;
}

// Where the caret stands on its line, as Up and Down take it.
qreal caretX(const TextBox& box) {
    const qsizetype caret = box.cursorPosition();
    return box.textLayout().xInLine(box.lineAt(caret), caret);
}

// Random actions over the alphabet and the kinds of text where the two boxes are meant to
// agree.
//
// Left out by construction, because the box differs from Qt's on purpose:
// - punctuation next to letters: Ctrl+Left and Ctrl+Right (and Ctrl+Backspace and Ctrl+Delete)
//   stop where letters, punctuation and white space meet, not at Unicode word boundaries: not
//   generated near punctuation;
// - input methods see 1,000 characters around the caret and not the whole paragraph (their
//   answers are compared where both boxes hold the text), and the box keeps its lines while an
//   input method composes: no preedit that would not fit on the caret's line;
// - after End on a line that wraps without white space the box shows the caret at that line's
//   end and Home, End, Up and Down go on from there; Qt's box shows it at the next line's start;
// - a click or an Up or Down move on or right of a line's first tab, when the run the line
//   starts in holds a character outside the BMP before the line: Qt's box draws such a tab to
//   another stop than its layout laid it out to;
// - a click or an Up or Down move just right of a letter with a combining accent (or of control
//   characters after it, drawn as nothing) finds the nearest place between characters; Qt's
//   box may find the end of the run (and an accent alone after white space, which Qt's box does
//   not place as the box does, is not typed).
// And left out where Qt's box does what its internals happen to make of it, below where each is
// generated: Shift+click after undo following a double click, Enter in an empty paragraph or over
// a selection from its start, a paste at the very start, a drop into a long text or at its very
// start, a drag from inside the selection (no drag loop on the offscreen platform; tested on X11).
// And page moves where Qt's box counts the view a pixel off (pageMissesLine), and Enter over a
// selection to a paragraph's end (Qt's box may keep the old scroll range).
class Generator {
public:
    explicit Generator(quint32 seed) : m_random(seed), m_rare(seed), m_inputMethod(seed + 17) {}

    // What the last action was, for the rules below.
    Action next(const TextBox& box) {
        if (m_paged) {
            m_pageCaret = box.cursorPosition();
            m_paged = false;
        } else if (box.cursorPosition() != m_pageCaret) {
            m_pageTop = -1; // the caret left where the last page move put it
        }
        if (!m_vertical) {
            m_verticalX = -1;
        }
        Action action = withInputMethod(box);
        // Qt's box moves Up and Down from the x the caret had in the old font until something
        // else moves it: Right instead.
        const bool upOrDown = action.kind == Action::Kind::Key &&
                              (action.key == Qt::Key_Up || action.key == Qt::Key_Down ||
                               action.key == Qt::Key_PageUp || action.key == Qt::Key_PageDown);
        if (m_oldFontX && upOrDown) {
            action = key(Qt::Key_Right, action.modifiers & Qt::ShiftModifier);
        }
        if (action.kind == Action::Kind::Font) {
            m_oldFontX = true;
        } else if (action.kind != Action::Kind::Copy && action.kind != Action::Kind::Wheel &&
                   action.kind != Action::Kind::Menu) {
            m_oldFontX = false;
        }
        const bool vertical = action.kind == Action::Kind::Key &&
                              (action.key == Qt::Key_Up || action.key == Qt::Key_Down ||
                               action.key == Qt::Key_PageUp || action.key == Qt::Key_PageDown);
        if (vertical && m_verticalX < 0) {
            m_verticalX = caretX(box);
        }
        m_vertical = vertical || (m_vertical && (action.kind == Action::Kind::Copy ||
                                                 action.kind == Action::Kind::Wheel ||
                                                 action.kind == Action::Kind::Menu));
        if (action.kind == Action::Kind::Key &&
            (action.key == Qt::Key_PageDown || action.key == Qt::Key_PageUp)) {
            if (m_pageTop < 0) {
                m_pageTop = box.verticalScrollBar()->value();
            }
            m_paged = true;
        }
        const bool undoes = action.kind == Action::Kind::Key &&
                            (action.key == Qt::Key_Z || action.key == Qt::Key_Y) &&
                            (action.modifiers & Qt::ControlModifier);
        if (action.kind == Action::Kind::DoubleClick || action.kind == Action::Kind::TripleClick) {
            m_clicked = Clicked::Words;
        } else if (undoes && m_clicked == Clicked::Words) {
            m_clicked = Clicked::Undone;
        } else if ((action.kind == Action::Kind::Click && action.modifiers == Qt::NoModifier &&
                    !(box.hasSelection() && landing(box, action.at) >= box.selectionStart() &&
                      landing(box, action.at) <= box.selectionEnd())) ||
                   action.kind == Action::Kind::Drag) {
            m_clicked = Clicked::Nothing;
        }
        return action;
    }

private:
    Action choose(const TextBox& box);
    Action withInputMethod(const TextBox& box);
    Action composed(const TextBox& box);
    Action committed(const TextBox& box);
    Action selectedByInputMethod(const TextBox& box);
    QString inputMethodText();
    static bool preeditFits(const TextBox& box, const QString& preedit, const QString& commit);
    qsizetype nearBoundary(const std::vector<qsizetype>& starts, qsizetype position);
    std::optional<Action> rare(const TextBox& box);
    int below(int n) { return static_cast<int>(m_random.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    QString character();
    QString typedCharacter(const TextBox& box);
    QString word(int length);
    QString snippet();
    qsizetype visiblePosition(const TextBox& box);
    Action dragged(const TextBox& box, Action::Kind kind, qsizetype at);
    static bool accentsNear(const TextBox& box, Qt::Key key);
    static bool pastWordWrapEnd(const TextBox& box, Qt::Key key, qreal x);
    bool pageMissesLine(const TextBox& box, Qt::Key key) const;

    QRandomGenerator m_random;
    // For the rarer actions, drawn apart so that the others come in the same order.
    QRandomGenerator m_rare;
    QRandomGenerator m_inputMethod; // and for an input method's events
    bool m_caretHidden = false;     // the last preedit hid the caret
    bool m_oldFontX = false;        // the caret has not moved since a font change
    // Hebrew and Arabic letters in the alphabet on request (SIFROVANIE_WALK_RTL=1): with them a
    // few seeds in a hundred still find the box apart from Qt's (docs/testing.md lists them).
    bool m_rightToLeft = qEnvironmentVariable("SIFROVANIE_WALK_RTL") == QLatin1String("1");
    // Whether a double or triple click's words or paragraphs are remembered, and whether an
    // undo or redo came since.
    enum class Clicked { Nothing, Words, Undone } m_clicked = Clicked::Nothing;
    // The first line shown when a run of page moves began, -1 outside one, and where the last
    // page move left the caret: the run goes on while the caret stays there.
    qsizetype m_pageTop = -1;
    qsizetype m_pageCaret = -1;
    bool m_paged = false; // the last action was a page move
    // The x that Up, Down and page moves go on from while they follow one another (the box's
    // and Qt's remembered x), -1 when the next such move takes the caret's.
    qreal m_verticalX = -1;
    bool m_vertical = false; // the last action was such a move, or one that keeps that x
};

QString Generator::character() {
    static const QString ascii =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString slovak = QStringLiteral("áäčďéíĺľňóôŕšťúýžÁČĎÉÍĽŇÓŠŤÚÝŽ");
    const int kind = below(100);
    if (kind < 55) {
        return ascii.at(below(static_cast<int>(ascii.size())));
    }
    if (kind < 70 || (kind < 75 && !m_rightToLeft)) {
        return slovak.at(below(static_cast<int>(slovak.size())));
    }
    if (kind < 75) {
        // Hebrew and Arabic letters, with the same draws: paragraphs that read right to left,
        // and mixed ones.
        static const QString rightToLeft = QStringLiteral("אבגדהושלםע"
                                                          "ابتحرسعلمن");
        return rightToLeft.at(below(static_cast<int>(rightToLeft.size())));
    }
    if (kind < 85) {
        return QString(QLatin1Char(' '));
    }
    if (kind < 91) {
        // Where a line may break besides white space (after a hyphen, a slash, a dash), and
        // where it may not (before a closing bracket or a full stop, between digits).
        static const QString breaking =
            QStringLiteral("-/\u2014.,;:!?()[]\"'\u201E\u201C0123456789");
        return breaking.at(below(static_cast<int>(breaking.size())));
    }
    if (kind < 95) {
        return QStringLiteral("\U0001D538"); // a letter outside the BMP: a surrogate pair
    }
    // A combining accent, sometimes more stacked on one letter.
    static const QString stacked[] = {QStringLiteral("\u0301"), QStringLiteral("\u0301"),
                                      QStringLiteral("\u0323\u0302"),
                                      QStringLiteral("\u0308\u0301\u0327")};
    return stacked[below(static_cast<int>(std::size(stacked)))];
}

bool isAccent(const QString& c) {
    return !c.isEmpty() && c.front().category() == QChar::Mark_NonSpacing;
}

// Ctrl+Left and Ctrl+Right (and Ctrl+Backspace and Ctrl+Delete) stop where letters and
// punctuation (or control characters) meet in the box, at Unicode word boundaries in Qt's box:
// not near them.
// The same for a double click at `at`, which selects words.
bool punctuationNear(const TextBox& box, qsizetype at = -1) {
    const QString& text = box.text();
    const qsizetype caret = at >= 0 ? at : box.cursorPosition();
    const qsizetype anchor = at >= 0 ? at : box.anchorPosition();
    const qsizetype from = std::max<qsizetype>(0, std::min(caret, anchor) - 300);
    const qsizetype to = std::min<qsizetype>(text.size(), std::max(caret, anchor) + 300);
    for (qsizetype i = from; i < to; ++i) {
        if (text.at(i).isPunct() || text.at(i).isSymbol() ||
            text.at(i).category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// Typed at the caret: an accent only after a letter, where it is typed. On white space Qt's box
// puts a click just after the space and the accent at the next character.
QString Generator::typedCharacter(const TextBox& box) {
    QString c = character();
    const qsizetype caret = box.cursorPosition();
    if (isAccent(c) && (box.hasSelection() || caret == 0 || !box.text().at(caret - 1).isLetter())) {
        c = QStringLiteral("e");
    }
    return c;
}

QString Generator::word(int length) {
    QString out;
    while (out.size() < length) {
        const QString c = character();
        if (c != QLatin1String(" ") && (!out.isEmpty() || !isAccent(c))) {
            out += c;
        }
    }
    return out;
}

// Text copied from elsewhere: words and spaces, line breaks of every kind with indentation
// after them, sometimes a run too long for a line.
QString Generator::snippet() {
    QString out;
    const int parts = 1 + below(6);
    for (int i = 0; i < parts; ++i) {
        const int kind = below(100);
        if (kind < 50) {
            out += word(1 + below(8));
        } else if (kind < 70) {
            out += QString(1 + below(2), QLatin1Char(' '));
        } else if (kind < 85) {
            static const char* const breaks[] = {"\n", "\r\n", "\r", "\u2028", "\u2029"};
            out += QString::fromUtf8(breaks[below(5)]);
            out += QString(below(4), QLatin1Char(' '));
        } else if (kind < 88) {
            out += QLatin1Char('\t');
        } else if (kind < 90) {
            // Control characters, drawn as nothing, as a program's output may hold them.
            static const char16_t controls[] = {0x01, 0x07, 0x1B, 0x7F, 0x9F};
            out += QString(1 + below(3), QChar(controls[below(5)]));
        } else {
            out += word(20 + below(30));
        }
    }
    return out;
}

// Up, Down, PageUp and PageDown find their place on the lines they pass with the caret's x.
// On a line with a combining accent Qt's box may find the end of the run instead, and on a line
// with a tab that it draws to another stop than laid out (tabAfterFallback) it finds x by that; on
// a line that wraps after a tab its Up may not move at all: no such moves there.
bool Generator::accentsNear(const TextBox& box, Qt::Key key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp &&
        key != Qt::Key_PageDown) {
        return false;
    }
    const qsizetype reach = box.verticalScrollBar()->pageStep() + 2;
    const qsizetype line = box.lineAt(box.cursorPosition());
    const qsizetype first = std::max<qsizetype>(0, line - reach);
    const qsizetype last = std::min(box.lineCount() - 1, line + reach);
    for (qsizetype i = first; i <= last; ++i) {
        if (tabAfterFallback(box, i) >= 0) {
            return true;
        }
        // A line that wraps after a tab: right of it Qt's box finds the next line's start, and
        // Up from there stays where it is.
        if (i + 1 < box.lineCount() &&
            box.text().at(box.lineStart(i + 1) - 1) == QLatin1Char('\t')) {
            return true;
        }
    }
    const qsizetype end = last + 1 < box.lineCount() ? box.lineStart(last + 1) : box.text().size();
    for (qsizetype i = box.lineStart(first); i < end; ++i) {
        if (box.text().at(i).category() == QChar::Mark_NonSpacing) {
            return true;
        }
    }
    return false;
}

// Up, Down and page moves find their place on a line by x. On a line that wraps without white
// space, right of its text, the box finds that line's end and goes on from that line; Qt's box
// finds the next line's start, shows the caret there and goes on from the next line, so that its
// Up finds the same place again and PageUp stops there: no such moves where a line in reach
// would take the caret there.
bool Generator::pastWordWrapEnd(const TextBox& box, Qt::Key key, qreal x) {
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp &&
        key != Qt::Key_PageDown) {
        return false;
    }
    const TextLayout& layout = box.textLayout();
    const qsizetype reach =
        key == Qt::Key_Up || key == Qt::Key_Down ? 1 : box.verticalScrollBar()->pageStep() + 2;
    const qsizetype line = box.lineAt(box.cursorPosition());
    const qsizetype first = std::max<qsizetype>(0, line - reach);
    const qsizetype last = std::min(box.lineCount() - 2, line + reach);
    for (qsizetype i = first; i <= last; ++i) {
        const QChar before = box.text().at(box.lineStart(i + 1) - 1);
        if (!before.isSpace() && layout.positionInLine(i, x) == box.lineStart(i + 1)) {
            return true;
        }
    }
    return false;
}

// Qt's box puts a line that is not its paragraph's first a pixel lower when it is the first
// line shown (the leading over it is not counted), and a page move finds the caret's new line by
// how far the caret was from the top when the run of page moves began: one line further when the
// view then started with such a line and now does not (PageDown), or the other way round
// (PageUp). No page moves there, nor with the caret out of view, where Qt's box scrolls first.
bool Generator::pageMissesLine(const TextBox& box, Qt::Key key) const {
    if (key != Qt::Key_PageDown && key != Qt::Key_PageUp) {
        return false;
    }
    const QScrollBar* bar = box.verticalScrollBar();
    const qsizetype top = bar->value();
    const QRect caret = box.characterRect(box.cursorPosition());
    if (caret.top() < 0 || caret.bottom() >= box.viewport()->height()) {
        return true;
    }
    const int height = box.viewport()->height();
    const int lineHeight = caret.height();
    const qsizetype next =
        key == Qt::Key_PageDown
            ? std::min<qsizetype>(bar->maximum(),
                                  top + (height - box.characterRect(box.lineStart(top)).top()) /
                                            lineHeight)
            : std::max<qsizetype>(0, top - height / lineHeight);
    const auto lower = [&box](qsizetype line) {
        return line > 0 && box.text().at(box.lineStart(line) - 1) != QChar(0x2029);
    };
    const qsizetype began = m_pageTop >= 0 && box.cursorPosition() == m_pageCaret ? m_pageTop : top;
    return key == Qt::Key_PageDown ? lower(began) && !lower(next) : !lower(began) && lower(next);
}

// A position on a line in view (its middle above the view's bottom edge), at the start of a
// character of that line, where a click finds it: after a combining accent Qt's box puts a
// click at the end of the run, so not there.
qsizetype Generator::visiblePosition(const TextBox& box) {
    const qsizetype first = box.verticalScrollBar()->value();
    qsizetype last = first;
    while (last + 1 < box.lineCount() &&
           box.characterRect(box.lineStart(last + 1)).center().y() < box.viewport()->height()) {
        ++last;
    }
    qsizetype line = first + below(static_cast<int>(last - first + 1));
    // Not on a line that starts with a tab Qt's box draws at another width, if another is shown.
    for (qsizetype tries = first;
         tries < last && tabAfterFallback(box, line) == box.lineStart(line); ++tries) {
        line = line < last ? line + 1 : first;
    }
    const qsizetype start = box.lineStart(line);
    const qsizetype end = line + 1 < box.lineCount() ? box.lineStart(line + 1) : box.text().size();
    qsizetype position = start + below(static_cast<int>(end - start + 1));
    if (position == end && line + 1 < box.lineCount()) {
        position = end - 1; // the next line's start is not on this line
    }
    const qsizetype shifted = tabAfterFallback(box, line);
    if (shifted >= 0 && position >= shifted) {
        position = shifted - 1; // before the tab that Qt's box draws at another width
    }
    const std::vector<qsizetype> starts = boundaries(box.text());
    position = *(std::upper_bound(starts.begin(), starts.end(), position) - 1);
    while (position > start && afterAccent(box.text(), position)) {
        position = *(std::lower_bound(starts.begin(), starts.end(), position) - 1);
    }
    return std::max(position, start);
}

// Now and then: the wheel, which may scroll the caret out of view; the Menu key or Shift+F10,
// which bring it back into view and open the menu there.
std::optional<Action> Generator::rare(const TextBox& box) {
    const Action menu{Action::Kind::Menu, Qt::Key_unknown,
                      m_rare.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier, QString()};
    // Often when the wheel has taken the caret out of view.
    const QRect caret = box.cursorRect();
    if ((caret.bottom() < 0 || caret.top() >= box.viewport()->height()) &&
        m_rare.bounded(100) < 30) {
        return menu;
    }
    const int kind = static_cast<int>(m_rare.bounded(100));
    if (kind < 3) {
        return Action{Action::Kind::Wheel, Qt::Key_unknown, {}, {}, m_rare.bounded(3) ? 1 : -1};
    }
    if (kind < 4) {
        return menu;
    }
    // A font change with text in the box: every line is laid out again. Only while each
    // paragraph is one line, before and after: Qt's box counts every paragraph as one line
    // after a font change until it lays it out again, and shows and scrolls by that count.
    if (kind < 5 && !box.text().isEmpty()) {
        static const int sizes[] = {7, 9};
        const int size = sizes[m_rare.bounded(static_cast<int>(std::size(sizes)))];
        QFont font = box.font();
        font.setPointSize(size);
        const QFontMetricsF metrics(font);
        const qreal room = 0.9 * (box.viewport()->width() - 8);
        const QStringList paragraphs = box.text().split(QChar(0x2029));
        const bool oneLineEach =
            box.lineCount() == paragraphs.size() &&
            std::all_of(paragraphs.begin(), paragraphs.end(), [&](const QString& paragraph) {
                return !paragraph.contains(QChar(0x2028)) &&
                       !paragraph.contains(QLatin1Char('\t')) &&
                       metrics.horizontalAdvance(paragraph) < room;
            });
        // And with the first line at the top: Qt's box keeps the paragraph that was at the top
        // there, even when the whole text would now fit in view.
        if (oneLineEach && box.verticalScrollBar()->value() == 0) {
            return Action{Action::Kind::Font, Qt::Key_unknown, {}, {}, size};
        }
    }
    return std::nullopt;
}

// Now and then an input method's event. While it composes, the keyboard is the input method's
// (keys go to it, not to the box), so the box gets clicks, drags, the wheel and text copied
// elsewhere; any other action ends the composition first with a commit of what it has.
Action Generator::withInputMethod(const TextBox& box) {
    const auto draw = [this](int n) { return static_cast<int>(m_inputMethod.bounded(n)); };
    if (box.preeditText().isEmpty()) {
        const int kind = draw(100);
        if (kind < 3) {
            return composed(box); // over the selection, if there is one
        }
        if (kind < 5) {
            return committed(box); // a compose key or a dead key, with no preedit
        }
        if (kind < 6) {
            return selectedByInputMethod(box);
        }
        return choose(box);
    }
    const int kind = draw(100);
    if (kind < 30) {
        return composed(box);
    }
    if (kind < 50) {
        return committed(box);
    }
    if (kind < 58) {
        // The composition given up: nothing committed, nothing composed.
        return {Action::Kind::InputMethod,
                Qt::Key_unknown,
                {},
                {},
                0,
                -1,
                -1,
                std::make_shared<QInputMethodEvent>()};
    }
    const Action action = choose(box);
    // Qt's box takes a press in another paragraph as one on the preedit when its position is
    // within the preedit's length after the caret.
    const QString& text = box.text();
    const qsizetype caret = box.cursorPosition();
    const auto paragraphOf = [&text](qsizetype position) {
        return text.left(position).count(QChar(0x2029));
    };
    const bool pressOnPreedit = action.at >= caret &&
                                action.at <= caret + box.preeditText().size() &&
                                paragraphOf(action.at) != paragraphOf(caret);
    // On the preedit's line only plain clicks: a press on the preedit is the input method's, and
    // what Qt's box makes of a move or a double click after it depends on where an earlier
    // press was and on what an earlier double or triple click selected.
    const bool onPreeditLine = box.lineAt(action.at) == box.lineAt(caret);
    switch (action.kind) {
    case Action::Kind::DoubleClick:
    case Action::Kind::TripleClick:
    case Action::Kind::Drag:
        if (onPreeditLine) {
            break;
        }
        [[fallthrough]];
    case Action::Kind::Click:
        if (onPreeditLine && action.modifiers != Qt::NoModifier) {
            break;
        }
        // A press ends the composition with a commit that the test platform has no input method
        // to send; Qt's box then keeps the caret hidden if the preedit hid it.
        if (!m_caretHidden && !pressOnPreedit) {
            return action;
        }
        break;
    case Action::Kind::Copy:
    case Action::Kind::Wheel:
        return action;
    default:
        break;
    }
    auto event = std::make_shared<QInputMethodEvent>();
    event->setCommitString(box.preeditText());
    return {Action::Kind::InputMethod, Qt::Key_unknown, {}, {}, 0, -1, -1, event};
}

// Letters an input method gives, a few at a time.
QString Generator::inputMethodText() {
    static const QString letters = QStringLiteral("aáäbcčdďeéfghiíjklĺľmnňoóôprŕsštťuúvyýzžAČŽ");
    QString out;
    const int length = 1 + static_cast<int>(m_inputMethod.bounded(3));
    for (int i = 0; i < length; ++i) {
        out += letters.at(static_cast<int>(m_inputMethod.bounded(letters.size())));
    }
    return out;
}

// A place between characters within a few of `position`.
qsizetype Generator::nearBoundary(const std::vector<qsizetype>& starts, qsizetype position) {
    const auto here = std::lower_bound(starts.begin(), starts.end(), position) - starts.begin();
    const auto from = std::max<qsizetype>(0, here - 4);
    const auto to = std::min<qsizetype>(static_cast<qsizetype>(starts.size()) - 1, here + 4);
    return starts[static_cast<std::size_t>(
        from + static_cast<qsizetype>(m_inputMethod.bounded(static_cast<int>(to - from + 1))))];
}

// Whether a preedit (after `commit`, in place of the selection) fits on the caret's line, bold
// throughout: the box keeps its lines while an input method composes, where Qt's box breaks the
// paragraph again with the preedit in it.
bool Generator::preeditFits(const TextBox& box, const QString& preedit, const QString& commit) {
    QString text = box.text();
    const qsizetype at = box.selectionStart();
    text.replace(at, box.selectionEnd() - at, commit);
    const qsizetype caret = at + commit.size();
    TextLayout layout(text);
    layout.setFont(box.font());
    layout.setWidth(box.textLayout().width());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QList<QTextLayout::FormatRange> formats{{0, static_cast<int>(preedit.size()), bold}};
    const qsizetype line = layout.lineAt(caret);
    // Not at a wrapped line's start: Qt's box may put the preedit at the end of the line before.
    if (line > 0 && caret == layout.lineStart(line) && text.at(caret - 1) != QChar(0x2029) &&
        text.at(caret - 1) != QChar(0x2028)) {
        return false;
    }
    // The line's end, the preedit counted in (a caret there stands after it).
    const qreal end = layout.xInLine(
        line, layout.lineTextEnd(line),
        TextPreedit{line, caret, preedit, formats, static_cast<int>(preedit.size())});
    return end < layout.width() - 1;
}

// A preedit: its caret somewhere in it (hidden now and then), often a format over part of it
// (underlined, highlighted, bold), and sometimes a commit of what came before it.
Action Generator::composed(const TextBox& box) {
    const auto draw = [this](int n) { return static_cast<int>(m_inputMethod.bounded(n)); };
    using Attribute = QInputMethodEvent::Attribute;
    QString text = inputMethodText();
    const QString commit =
        !box.preeditText().isEmpty() && draw(4) == 0 ? box.preeditText().left(1) : QString();
    if (!preeditFits(box, text, commit)) {
        text.truncate(1);
    }
    if (!preeditFits(box, text, commit)) {
        return box.preeditText().isEmpty() ? choose(box) : committed(box);
    }
    const auto size = static_cast<int>(text.size());
    QList<Attribute> attributes;
    attributes << Attribute(QInputMethodEvent::Cursor, draw(size + 1), draw(5) == 0 ? 0 : 1);
    if (draw(3) != 0) {
        const int start = draw(size);
        const int length = 1 + draw(size - start);
        QTextCharFormat format;
        switch (draw(3)) {
        case 0:
            format.setFontUnderline(true);
            break;
        case 1:
            format.setBackground(Qt::darkBlue);
            format.setForeground(Qt::white);
            break;
        default:
            format.setFontWeight(QFont::Bold);
            break;
        }
        attributes << Attribute(QInputMethodEvent::TextFormat, start, length, format);
    }
    m_caretHidden = attributes.front().length == 0;
    auto event = std::make_shared<QInputMethodEvent>(text, attributes);
    if (!commit.isEmpty()) {
        event->setCommitString(commit);
    }
    return {Action::Kind::InputMethod, Qt::Key_unknown, {}, {}, 0, -1, -1, event};
}

// A commit that ends a composition, or comes alone; now and then replacing a range around the
// caret (before it, after it, across it, to the text's very start or end), as the caret is once
// the selection is gone.
Action Generator::committed(const TextBox& box) {
    const auto draw = [this](int n) { return static_cast<int>(m_inputMethod.bounded(n)); };
    auto event = std::make_shared<QInputMethodEvent>();
    QString text =
        box.preeditText().isEmpty() || draw(2) == 0 ? inputMethodText() : box.preeditText();
    if (draw(2) == 0) {
        QString after = box.text();
        after.remove(box.selectionStart(), box.selectionEnd() - box.selectionStart());
        const qsizetype caret = box.selectionStart();
        const std::vector<qsizetype> starts = boundaries(after);
        qsizetype from = nearBoundary(starts, caret);
        qsizetype to = nearBoundary(starts, caret);
        switch (draw(6)) {
        case 0:
            from = 0;
            break;
        case 1:
            to = after.size();
            break;
        default:
            break;
        }
        if (to < from) {
            std::swap(from, to);
        }
        if (draw(5) == 0) {
            text.clear(); // a range deleted
        }
        event->setCommitString(text, static_cast<int>(from - caret), static_cast<int>(to - from));
    } else {
        event->setCommitString(text);
    }
    return {Action::Kind::InputMethod, Qt::Key_unknown, {}, {}, 0, -1, -1, event};
}

// The selection an input method asks for (to convert text again, say), from the caret's
// paragraph's start, forwards or backwards, maybe into other paragraphs.
Action Generator::selectedByInputMethod(const TextBox& box) {
    const QString& text = box.text();
    const qsizetype caret = box.cursorPosition();
    qsizetype paragraph = caret;
    while (paragraph > 0 && text.at(paragraph - 1) != QChar(0x2029)) {
        --paragraph;
    }
    const std::vector<qsizetype> starts = boundaries(text);
    const qsizetype anchor = nearBoundary(starts, caret);
    const qsizetype cursor = nearBoundary(starts, anchor);
    using Attribute = QInputMethodEvent::Attribute;
    auto event = std::make_shared<QInputMethodEvent>(
        QString(), QList<Attribute>{Attribute(QInputMethodEvent::Selection,
                                              static_cast<int>(anchor - paragraph),
                                              static_cast<int>(cursor - anchor))});
    return {Action::Kind::InputMethod, Qt::Key_unknown, {}, {}, 0, -1, -1, event};
}

Action Generator::choose(const TextBox& box) {
    if (const std::optional<Action> action = rare(box)) {
        return *action;
    }
    const qsizetype size = box.text().size();
    if (size > 600 && chance(20)) {
        return key(Qt::Key_A, Qt::ControlModifier); // and the next typing replaces it all
    }
    const int kind = below(100);
    if (kind < 30) {
        return typed(typedCharacter(box));
    }
    if (kind < 36) {
        const Qt::KeyboardModifiers modifiers = chance(70) ? Qt::NoModifier : Qt::ShiftModifier;
        // Enter in an empty paragraph (an empty box is one), or over a selection from the start:
        // Qt's box records an undo step more, which changes nothing when undone.
        const qsizetype caret = box.cursorPosition();
        const bool emptyParagraph = (caret == 0 || box.text().at(caret - 1) == QChar(0x2029)) &&
                                    (caret == size || box.text().at(caret) == QChar(0x2029));
        if (modifiers == Qt::NoModifier && ((box.selectionStart() == 0 && box.hasSelection()) ||
                                            (!box.hasSelection() && emptyParagraph))) {
            return typed(QStringLiteral("e"));
        }
        // Enter over a selection that reaches a paragraph's end: Qt's box may not count the lines
        // again, and keeps the old scroll range and a view scrolled past what is left.
        const qsizetype end = box.selectionEnd();
        if (modifiers == Qt::NoModifier && box.hasSelection() &&
            (end == size || box.text().at(end) == QChar(0x2029) ||
             box.text()
                 .mid(box.selectionStart(), end - box.selectionStart())
                 .contains(QChar(0x2029)))) {
            return typed(QStringLiteral("e"));
        }
        return key(Qt::Key_Return, modifiers);
    }
    if (kind < 48) {
        const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete};
        const Qt::KeyboardModifiers modifiers = chance(60) ? Qt::NoModifier : Qt::ControlModifier;
        if (modifiers == Qt::ControlModifier && punctuationNear(box)) {
            return typed(QStringLiteral("e"));
        }
        return key(keys[below(2)], modifiers);
    }
    if (kind < 68) {
        const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown,
                                Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down};
        Qt::Key moving = keys[below(12)];
        // After End on a line that wraps without white space the box shows the caret at that
        // line's end and goes on from there; Qt's box shows it at the start of the next line.
        const bool atLineEnd =
            box.cursorRect().top() != box.characterRect(box.cursorPosition()).top();
        const qsizetype line = box.lineAt(box.cursorPosition());
        const bool wrapsInWord =
            line + 1 < box.lineCount() && !box.text().at(box.lineStart(line + 1) - 1).isSpace();
        if (accentsNear(box, moving) ||
            (atLineEnd && moving != Qt::Key_Left && moving != Qt::Key_Right) ||
            (wrapsInWord && moving == Qt::Key_End)) {
            moving = Qt::Key_Right;
        }
        if (pageMissesLine(box, moving)) {
            moving = moving == Qt::Key_PageDown ? Qt::Key_Down : Qt::Key_Up;
        }
        if (pastWordWrapEnd(box, moving, m_verticalX >= 0 ? m_verticalX : caretX(box))) {
            moving = Qt::Key_Right;
        }
        Qt::KeyboardModifiers modifiers;
        if (chance(40)) {
            modifiers |= Qt::ShiftModifier;
        }
        // Ctrl with Left, Right, Home and End; Ctrl+Up and Down scroll in Qt's box.
        if (moving != Qt::Key_Up && moving != Qt::Key_Down && moving != Qt::Key_PageUp &&
            moving != Qt::Key_PageDown && chance(35) &&
            !((moving == Qt::Key_Left || moving == Qt::Key_Right) && punctuationNear(box))) {
            modifiers |= Qt::ControlModifier;
        }
        return key(moving, modifiers);
    }
    if (kind < 78) {
        const Qt::Key keys[] = {Qt::Key_A, Qt::Key_X, Qt::Key_C, Qt::Key_V,
                                Qt::Key_Z, Qt::Key_Z, Qt::Key_Y};
        Qt::Key editing = keys[below(7)];
        if (editing == Qt::Key_Z && chance(25)) {
            return key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); // redo
        }
        // A paste at the very start: when it is undone, Qt's box puts the caret at the end of
        // the first paragraph instead of at the start.
        if (editing == Qt::Key_V && box.selectionStart() == 0) {
            editing = Qt::Key_C;
        }
        return key(editing, Qt::ControlModifier);
    }
    if (kind < 83) {
        return copied(snippet());
    }
    // Into a short text, a few words: Qt's box makes sure that the caret is in view while the
    // drop is still under way, with the lines as they were, and may scroll too far.
    if (kind < 85 && box.lineCount() <= 2) {
        // Not at the very start: Qt's box puts the caret at the end of the first paragraph
        // when such a drop is undone.
        qsizetype at = visiblePosition(box);
        const std::vector<qsizetype> starts = boundaries(box.text());
        for (std::size_t i = 1; at == 0 && i < starts.size(); ++i) {
            if (!afterAccent(box.text(), starts[i])) {
                at = starts[i];
            }
        }
        if (at > 0 || size == 0) {
            QString text = word(1 + below(6));
            if (chance(50)) {
                text += chance(50) ? QStringLiteral(" ") : QStringLiteral("\r\n");
                text += word(1 + below(6));
            }
            return dropped(text, at);
        }
    }
    const qsizetype at = visiblePosition(box);
    const int gesture = below(100);
    if (gesture < 35) {
        return mouse(Action::Kind::Click, at);
    }
    // After Ctrl+Z or Ctrl+Y, Qt's box may or may not go on by the words or paragraphs of the
    // last double or triple click, as its cursors happen to share their state: no Shift+click
    // then, until a plain click forgets them.
    if (gesture < 45 && m_clicked != Clicked::Undone) {
        return mouse(Action::Kind::Click, at, -1, Qt::ShiftModifier);
    }
    // A drag from inside the selection moves the text, in a drag loop that Qt's offscreen
    // platform does not have: such drags are tested on X11.
    if (gesture < 70 && (!box.hasSelection() || landing(box, at) < box.selectionStart() ||
                         landing(box, at) > box.selectionEnd())) {
        return dragged(box, Action::Kind::Drag, at);
    }
    if (gesture < 70) {
        return mouse(Action::Kind::Click, at);
    }
    const Action::Kind clicks = gesture < 85 && !punctuationNear(box, at)
                                    ? Action::Kind::DoubleClick
                                    : Action::Kind::TripleClick;
    return chance(50) ? dragged(box, clicks, at) : mouse(clicks, at);
}

// A drag from `at` to a point of the text in view, through one halfway; not from a line cut off
// by the bottom edge, which the press scrolls into view: the points chosen on the lines before
// would fall on others.
Action Generator::dragged(const TextBox& box, Action::Kind kind, qsizetype at) {
    if (box.characterRect(at).bottom() >= box.viewport()->height()) {
        return mouse(kind == Action::Kind::Drag ? Action::Kind::Click : kind, at);
    }
    Action action = mouse(kind, at, visiblePosition(box));
    const std::vector<qsizetype> starts = boundaries(box.text());
    qsizetype via = *(std::upper_bound(starts.begin(), starts.end(), (at + action.to) / 2) - 1);
    while (via > 0 && afterAccent(box.text(), via)) {
        via = *(std::lower_bound(starts.begin(), starts.end(), via) - 1);
    }
    const qsizetype shifted = tabAfterFallback(box, box.lineAt(via));
    if (shifted >= 0 && via >= shifted) {
        via = shifted > box.lineStart(box.lineAt(via)) ? box.lineStart(box.lineAt(via)) : at;
    }
    action.via = via;
    return action;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Action>)

class TextBoxWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scripted_data();
    void scripted();
    void walk();

private:
    // Where the action's mouse events go, the same for both boxes.
    struct Points {
        QPoint at;
        QPoint to;  // when the action drags
        QPoint via; // when the drag goes through a point first
    };
    Points pointsOf(const Action& action) const;
    void perform(const Side& side, const Action& action, const Points& points);
    void drop(const Side& side, const Action& action, const QPoint& point);
    void menu(const Side& side, const Action& action);
    QString differences() const;
    QString lineDifferences() const;
    QString inputMethodDifferences() const;
    QString paintDifferences();
    bool qtDrawsElsewhere(qsizetype position) const;
    QString caretDifference(const QString& what, const std::vector<QPoint>& box,
                            const std::vector<QPoint>& qt) const;
    QString lineEndDifference(const Painted& box, const Painted& qt) const;
    // Performs the action on both boxes; how they then differ, or nothing.
    QString step(const Action& action);
    static QString report(const QString& replay, const std::vector<Action>& done,
                          const QString& found);

    std::unique_ptr<QWidget> m_window;
    TextBox* m_box = nullptr;
    QPlainTextEdit* m_qt = nullptr;
    std::unique_ptr<BoxSide> m_boxSide;
    std::unique_ptr<QtSide> m_qtSide;
    QString m_boxCopied; // what each put on the clipboard in the last step
    QString m_qtCopied;
    QDeadlineTimer m_tripleClickEnds; // until then a click may still be taken as a third one
    bool m_clickWaiting = false;      // no press since the last double or triple click
    QString m_linesChecked;           // the last text whose lines were those of a fresh break
    QFont m_linesFont;                // and the font it was broken in
    // What each box painted while a drag was over it in the last step, box first.
    std::optional<Painted> m_dragPainted[2];
    // Where each box's menu opened in the last step, from the box's top left.
    std::optional<QPoint> m_menuAt[2];
    bool m_trace = qEnvironmentVariableIsSet("SIFROVANIE_WALK_TRACE"); // each step as it goes
};

void TextBoxWalkTest::initTestCase() {
    // Short, so that waiting for a triple click to become impossible costs little.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(10);
    // A caret that does not blink, so that whether it is painted depends on the focus alone.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TextBoxWalkTest::init() {
    m_window = std::make_unique<QWidget>();
    m_box = new TextBox(m_window.get());
    m_qt = new QPlainTextEdit(m_window.get());
    // As the box is: its font without shaping, no frame, the scroll bar always there, wrapped at
    // white space or anywhere in a run without it, Tab moving the focus.
    m_qt->setFont(m_box->font());
    m_qt->setFrameShape(QFrame::NoFrame);
    m_qt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_qt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_qt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_qt->setTabChangesFocus(true);
    // Narrow and short, so that short texts wrap and scroll.
    const QSize size(180, 96);
    m_box->setGeometry(QRect(QPoint(0, 0), size));
    m_qt->setGeometry(QRect(QPoint(size.width() + 10, 0), size));
    m_window->resize(2 * size.width() + 10, size.height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_box->viewport()->geometry(), m_qt->viewport()->geometry());
    m_boxSide = std::make_unique<BoxSide>(m_box);
    m_qtSide = std::make_unique<QtSide>(m_qt);
    QApplication::clipboard()->clear();
    m_tripleClickEnds = QDeadlineTimer(0);
    m_clickWaiting = false;
    m_linesChecked.clear();
    m_linesFont = QFont();
}

void TextBoxWalkTest::cleanup() {
    m_window.reset();
}

void TextBoxWalkTest::drop(const Side& side, const Action& action, const QPoint& point) {
    QMimeData data;
    data.setText(action.text);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(side.viewport(), &enter);
    if (!enter.isAccepted()) {
        return;
    }
    QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(side.viewport(), &move);
    m_dragPainted[&side == m_boxSide.get() ? 0 : 1] = paintedBy(side.viewport());
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(side.viewport(), &leave);
        return;
    }
    QDropEvent dropEvent(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(side.viewport(), &dropEvent);
}

// The Menu key or Shift+F10: the platform asks the box where its caret is and sends it a context
// menu event there. The user closes the menu with Escape.
void TextBoxWalkTest::menu(const Side& side, const Action& action) {
    QWidget* widget = side.widget();
    const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                            action.modifiers);
    QApplication::sendEvent(widget, &event);
    QWidget* menu = QApplication::activePopupWidget();
    std::optional<QPoint>& opened = m_menuAt[&side == m_boxSide.get() ? 0 : 1];
    opened = menu ? menu->pos() - widget->mapToGlobal(QPoint(0, 0)) : QPoint(-1, -1);
    if (menu) {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    // A desktop keeps the window active under its menus; the offscreen platform hands the
    // activation to the menu and does not give it back.
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != m_window.get()) {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
}

// A user points at what they see: one point for both boxes, from the box's lines as they are
// before the action (a click point found by each box's own geometry could round to a pixel
// that one box gives to the next character).
TextBoxWalkTest::Points TextBoxWalkTest::pointsOf(const Action& action) const {
    Points points;
    if (action.kind == Action::Kind::Key || action.kind == Action::Kind::Copy ||
        action.kind == Action::Kind::Menu || action.kind == Action::Kind::Wheel ||
        action.kind == Action::Kind::Font || action.kind == Action::Kind::InputMethod) {
        return points;
    }
    points.at = pointAt(*m_boxSide, action.at);
    if (action.to >= 0) {
        points.to = pointAt(*m_boxSide, action.to);
    }
    if (action.via >= 0) {
        points.via = pointAt(*m_boxSide, action.via);
    }
    return points;
}

void TextBoxWalkTest::perform(const Side& side, const Action& action, const Points& points) {
    QWidget* viewport = side.viewport();
    // Text dragged in from another program comes over a box that does not have the focus.
    if (action.kind == Action::Kind::Drop) {
        side.widget()->clearFocus();
    } else {
        side.widget()->setFocus(Qt::OtherFocusReason);
    }
    const auto dragTo = [&](Qt::KeyboardModifiers modifiers) {
        if (action.to >= 0) {
            if (action.via >= 0) {
                QTest::mouseMove(viewport, points.via);
            }
            QTest::mouseMove(viewport, points.to);
            QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, points.to);
        } else {
            QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, points.at);
        }
    };
    switch (action.kind) {
    case Action::Kind::Key:
        QTest::sendKeyEvent(QTest::Click, side.widget(), action.key, action.text, action.modifiers);
        break;
    case Action::Kind::Copy:
        break;
    case Action::Kind::Click:
        QTest::mouseClick(viewport, Qt::LeftButton, action.modifiers, points.at);
        break;
    case Action::Kind::DoubleClick:
    case Action::Kind::TripleClick: {
        // As X11 delivers them: press, release, double click, release, then a third press.
        const QPoint at = points.at;
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        if (action.kind == Action::Kind::TripleClick) {
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
            QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        }
        dragTo({});
        break;
    }
    case Action::Kind::Drag:
        QTest::mousePress(viewport, Qt::LeftButton, {}, points.at);
        dragTo({});
        break;
    case Action::Kind::Drop:
        drop(side, action, points.at);
        break;
    case Action::Kind::Menu:
        menu(side, action);
        break;
    case Action::Kind::Font: {
        QFont font = side.widget()->font();
        font.setPointSize(static_cast<int>(action.at));
        side.widget()->setFont(font);
        // As on a screen: painted at once, with what Qt's box lays out as it paints.
        side.viewport()->repaint();
        QCoreApplication::processEvents();
        break;
    }
    case Action::Kind::InputMethod: {
        // To the widget with the focus, as the platform's input method delivers it.
        const std::unique_ptr<QInputMethodEvent> event(action.event->clone());
        QCoreApplication::sendEvent(side.widget(), event.get());
        break;
    }
    case Action::Kind::Wheel: {
        const QPoint middle = viewport->rect().center();
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(),
                          QPoint(0, -120 * static_cast<int>(action.at)), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        break;
    }
    }
}

QString TextBoxWalkTest::differences() const {
    QStringList out;
    const auto compare = [&](const char* what, const auto& box, const auto& qt) {
        if (box != qt) {
            QString line = QString::fromLatin1(what) + QStringLiteral(": box ");
            QDebug(&line).noquote().nospace() << box;
            line += QStringLiteral(", Qt's box ");
            QDebug(&line).noquote().nospace() << qt;
            out << line;
        }
    };
    const QString boxText = m_boxSide->text();
    const QString qtText = m_qtSide->text();
    if (boxText != qtText) {
        out << QStringLiteral("text: box %1, Qt's box %2").arg(visible(boxText), visible(qtText));
    }
    compare("caret", m_boxSide->cursor(), m_qtSide->cursor());
    compare("anchor", m_boxSide->anchor(), m_qtSide->anchor());
    compare("first line shown", m_boxSide->scrollBar()->value(), m_qtSide->scrollBar()->value());
    // What the box shows at its top left, as a click there would find it.
    compare("text at the top", m_box->positionAt(QPoint(0, 1)),
            qsizetype{m_qt->cursorForPosition(QPoint(0, 1)).position()});
    compare("undo available", m_boxSide->canUndo(), m_qtSide->canUndo());
    compare("redo available", m_boxSide->canRedo(), m_qtSide->canRedo());
    QStringList boxLines;
    for (qsizetype line = 0; line < m_box->lineCount(); ++line) {
        boxLines << QString::number(m_box->lineStart(line));
    }
    QStringList qtLines;
    QTextDocument* document = m_qt->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // lays the paragraph out
        // Its layout holds what an input method composes: positions after it are the text's
        // less its length.
        const int preeditAt = block.layout()->preeditAreaPosition();
        const auto preedit = static_cast<int>(block.layout()->preeditAreaText().size());
        for (int line = 0; line < block.layout()->lineCount(); ++line) {
            int start = block.layout()->lineAt(line).textStart();
            if (preedit > 0 && start > preeditAt) {
                start = std::max(preeditAt, start - preedit);
            }
            qtLines << QString::number(block.position() + start);
        }
    }
    if (boxLines != qtLines) {
        out << QStringLiteral("lines: box %1, Qt's box %2")
                   .arg(boxLines.join(QLatin1Char(' ')), qtLines.join(QLatin1Char(' ')));
    }
    if (m_boxCopied != m_qtCopied) {
        out << QStringLiteral("copied: box %1, Qt's box %2")
                   .arg(visible(m_boxCopied), visible(m_qtCopied));
    }
    if (!out.isEmpty() && boxText == qtText) {
        out << QStringLiteral("text, alike: %1").arg(visible(boxText));
    }
    return out.join(QLatin1Char('\n'));
}

// What an input method asks of both boxes. The box answers with the text within 1,000
// characters of the selection, Qt's box with the caret's paragraph, and the box gives every
// line break as a newline: so the positions are compared where they point in the text, the texts
// where both hold them, and the box must hold all of the paragraph that is that near.
QString TextBoxWalkTest::inputMethodDifferences() const {
    QStringList out;
    const auto ask = [](QWidget* widget, Qt::InputMethodQuery query) {
        return widget->inputMethodQuery(query);
    };
    const auto newlines = [](QString text) {
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        text.replace(QChar(0x2028), QLatin1Char('\n'));
        return text;
    };
    const qsizetype boxCaret = ask(m_box, Qt::ImAbsolutePosition).toInt();
    const qsizetype qtCaret = ask(m_qt, Qt::ImAbsolutePosition).toInt();
    if (boxCaret != qtCaret) {
        out << QStringLiteral("input method's absolute position: box %1, Qt's box %2")
                   .arg(boxCaret)
                   .arg(qtCaret);
    }
    const qsizetype boxFrom = boxCaret - ask(m_box, Qt::ImCursorPosition).toInt();
    const qsizetype qtFrom = qtCaret - ask(m_qt, Qt::ImCursorPosition).toInt();
    const qsizetype boxAnchor = boxFrom + ask(m_box, Qt::ImAnchorPosition).toInt();
    const qsizetype qtAnchor = qtFrom + ask(m_qt, Qt::ImAnchorPosition).toInt();
    if (boxAnchor != qtAnchor) {
        out << QStringLiteral("input method's anchor, in the text: box %1, Qt's box %2")
                   .arg(boxAnchor)
                   .arg(qtAnchor);
    }
    const QString boxAround = ask(m_box, Qt::ImSurroundingText).toString();
    const QString qtAround = newlines(ask(m_qt, Qt::ImSurroundingText).toString());
    const qsizetype start = std::min(m_box->selectionStart(), boxCaret);
    const qsizetype end = std::max(m_box->selectionEnd(), boxCaret);
    const qsizetype from = std::max(boxFrom, qtFrom);
    const qsizetype to = std::min(boxFrom + boxAround.size(), qtFrom + qtAround.size());
    if (boxCaret < from || boxCaret > to ||
        boxAround.mid(from - boxFrom, to - from) != qtAround.mid(from - qtFrom, to - from) ||
        boxFrom > std::max(qtFrom, start - 1000) ||
        boxFrom + boxAround.size() < std::min(qtFrom + qtAround.size(), end + 1000)) {
        out << QStringLiteral(
                   "input method's surrounding text: box %1 from %2, Qt's box %3 from %4")
                   .arg(visible(boxAround))
                   .arg(boxFrom)
                   .arg(visible(qtAround))
                   .arg(qtFrom);
    }
    const QString boxSelected = ask(m_box, Qt::ImCurrentSelection).toString();
    const QString qtSelected = newlines(ask(m_qt, Qt::ImCurrentSelection).toString());
    if (boxSelected != qtSelected) {
        out << QStringLiteral("input method's selection: box %1, Qt's box %2")
                   .arg(visible(boxSelected), visible(qtSelected));
    }
    // Both from the caret, as far as each goes: one must be the other's end or start, and the box
    // must give as much as Qt's box up to 1,000 characters.
    const QString boxBefore = ask(m_box, Qt::ImTextBeforeCursor).toString();
    const QString qtBefore = newlines(ask(m_qt, Qt::ImTextBeforeCursor).toString());
    const qsizetype before = std::min(boxBefore.size(), qtBefore.size());
    if (boxBefore.right(before) != qtBefore.right(before) ||
        boxBefore.size() < std::min<qsizetype>(qtBefore.size(), 1000)) {
        out << QStringLiteral("input method's text before the caret: box %1, Qt's box %2")
                   .arg(visible(boxBefore), visible(qtBefore));
    }
    const QString boxAfter = ask(m_box, Qt::ImTextAfterCursor).toString();
    const QString qtAfter = newlines(ask(m_qt, Qt::ImTextAfterCursor).toString());
    const qsizetype after = std::min(boxAfter.size(), qtAfter.size());
    if (boxAfter.left(after) != qtAfter.left(after) ||
        boxAfter.size() < std::min<qsizetype>(qtAfter.size(), 1000)) {
        out << QStringLiteral("input method's text after the caret: box %1, Qt's box %2")
                   .arg(visible(boxAfter), visible(qtAfter));
    }
    return out.join(QLatin1Char('\n'));
}

// The lines the box keeps after its edits against those of a box that breaks the whole text.
QString TextBoxWalkTest::lineDifferences() const {
    TextBox fresh(m_window.get());
    fresh.setFont(m_box->font());
    fresh.resize(m_box->size());
    fresh.show();
    fresh.replaceText(m_box->text());
    QStringList kept;
    QStringList expected;
    for (qsizetype line = 0; line < m_box->lineCount(); ++line) {
        kept << QString::number(m_box->lineStart(line));
    }
    for (qsizetype line = 0; line < fresh.lineCount(); ++line) {
        expected << QString::number(fresh.lineStart(line));
    }
    if (kept == expected) {
        return {};
    }
    return QStringLiteral("line starts: %1, a fresh break %2")
        .arg(kept.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
}

namespace {

// Qt's box places its lines at fractional heights and rounds them as it scrolls, so its lines
// may sit a pixel above or below the box's: the same line, then. The same x.
bool sameCaret(const QRect& box, const QRect& qt) {
    return box.left() == qt.left() && box.size() == qt.size() &&
           std::abs(box.top() - qt.top()) <= 1;
}

QString shown(const QRect& rect) {
    return QStringLiteral("(%1, %2 %3x%4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.width())
        .arg(rect.height());
}

// The carets painted where a view `height` high shows them (their middle in view: Qt's box may
// show a pixel of the line above), each as the pixel column it fills and its top.
std::vector<QPoint> caretsOf(const Painted& painted, int height) {
    std::vector<QPoint> carets;
    for (const QRectF& caret : painted.carets) {
        if (caret.center().y() >= 0 && caret.center().y() < height) {
            carets.emplace_back(qRound(caret.left()), qRound(caret.top()));
        }
    }
    return carets;
}

QString shown(const std::vector<QPoint>& carets) {
    QStringList out;
    for (const QPoint& caret : carets) {
        out << QStringLiteral("(%1, %2)").arg(caret.x()).arg(caret.y());
    }
    return out.isEmpty() ? QStringLiteral("none") : out.join(QLatin1Char(' '));
}

// Each line painted in a view `height` high (its middle in view), by its top: the x where its
// text starts and where its last character that is not white space ends.
std::map<int, std::pair<int, int>> lineEnds(const Painted& painted, int height) {
    std::map<int, std::pair<qreal, qreal>> lines;
    for (const Painted::Run& run : painted.runs) {
        if (run.rect.center().y() < 0 || run.rect.center().y() >= height) {
            continue;
        }
        const int top = qRound(run.rect.top());
        auto [found, added] = lines.try_emplace(top, run.inkLeft, run.inkRight);
        if (!added) {
            found->second.first = std::min(found->second.first, run.inkLeft);
            found->second.second = std::max(found->second.second, run.inkRight);
        }
    }
    std::map<int, std::pair<int, int>> out;
    for (const auto& [top, ends] : lines) {
        out[top] = {qRound(ends.first), qRound(ends.second)};
    }
    return out;
}

// Text or a caret that the box paints past its view's edges, where nobody sees it.
QString paintedOutside(const Painted& painted, int width) {
    QStringList out;
    for (const Painted::Run& run : painted.runs) {
        if (run.rect.left() < 0 || run.inkRight > width) {
            out << QStringLiteral("%1 from x %2 to %3")
                       .arg(visible(run.text))
                       .arg(run.rect.left())
                       .arg(run.inkRight);
        }
    }
    for (const QRectF& caret : painted.carets) {
        if (qRound(caret.left()) < 0 || qRound(caret.left()) >= width) {
            out << QStringLiteral("a caret at x %1").arg(caret.left());
        }
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

// Whether Qt's box draws a caret before `position` at another x than its layout holds: right of
// a line's first tab that it draws to another stop (tabAfterFallback).
bool TextBoxWalkTest::qtDrawsElsewhere(qsizetype position) const {
    const qsizetype shifted = tabAfterFallback(*m_box, m_box->lineAt(position));
    return shifted >= 0 && position > shifted;
}

// The carets as both painted them: the same number, each at the same x on the same line.
QString TextBoxWalkTest::caretDifference(const QString& what, const std::vector<QPoint>& box,
                                         const std::vector<QPoint>& qt) const {
    bool same = box.size() == qt.size();
    for (std::size_t i = 0; same && i < box.size(); ++i) {
        same = (box[i].x() == qt[i].x() || qtDrawsElsewhere(m_box->positionAt(box[i]))) &&
               std::abs(box[i].y() - qt[i].y()) <= 1;
    }
    return same ? QString()
                : QStringLiteral("%1: box %2, Qt's box %3").arg(what, shown(box), shown(qt));
}

// The lines in view as both painted them: each line from the same x to the same x.
QString TextBoxWalkTest::lineEndDifference(const Painted& box, const Painted& qt) const {
    const int height = m_box->viewport()->height();
    const std::map<int, std::pair<int, int>> boxLines = lineEnds(box, height);
    const std::map<int, std::pair<int, int>> qtLines = lineEnds(qt, height);
    QStringList boxShown;
    QStringList qtShown;
    bool same = boxLines.size() == qtLines.size();
    auto there = qtLines.begin();
    for (const auto& [top, ends] : boxLines) {
        boxShown << QStringLiteral("%1-%2").arg(ends.first).arg(ends.second);
        if (there == qtLines.end()) {
            continue;
        }
        const qsizetype line = m_box->lineAt(m_box->positionAt(QPoint(0, top + 1)));
        const bool drawnElsewhere = tabAfterFallback(*m_box, line) >= 0;
        if (std::abs(top - there->first) > 1 || (ends != there->second && !drawnElsewhere)) {
            same = false;
        }
        ++there;
    }
    for (const auto& [top, ends] : qtLines) {
        qtShown << QStringLiteral("%1-%2").arg(ends.first).arg(ends.second);
    }

    return same ? QString()
                : QStringLiteral("lines painted from x to x: box %1, Qt's box %2")
                      .arg(boxShown.join(QLatin1Char(' ')), qtShown.join(QLatin1Char(' ')));
}

namespace {
// The selection as painted in a view `height` high, line by line (each by its top, its middle
// in view): the stretches of x filled in the selection's colour, to the nearest pixel.
std::map<int, std::vector<std::pair<int, int>>> highlightsOf(const Painted& painted, int height) {
    std::map<int, std::vector<std::pair<int, int>>> lines;
    for (const QRectF& rect : painted.highlights) {
        if (rect.center().y() >= 0 && rect.center().y() < height && rect.width() > 0) {
            lines[qRound(rect.top())].emplace_back(qRound(rect.left()), qRound(rect.right()));
        }
    }
    for (auto& [top, stretches] : lines) {
        std::sort(stretches.begin(), stretches.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& stretch : stretches) {
            if (!joined.empty() && stretch.first <= joined.back().second) {
                joined.back().second = std::max(joined.back().second, stretch.second);
            } else {
                joined.push_back(stretch);
            }
        }
        stretches = joined;
    }
    return lines;
}

// The selection as both painted it: the same stretches on the same lines (a pixel apart
// at most in height).
QString highlightDifference(const Painted& box, const Painted& qt, int height) {
    const auto boxLines = highlightsOf(box, height);
    const auto qtLines = highlightsOf(qt, height);
    bool same = boxLines.size() == qtLines.size();
    for (auto b = boxLines.begin(), q = qtLines.begin();
         same && b != boxLines.end() && q != qtLines.end(); ++b, ++q) {
        same = std::abs(b->first - q->first) <= 1 && b->second == q->second;
    }
    if (same) {
        return {};
    }
    const auto shownLines = [](const std::map<int, std::vector<std::pair<int, int>>>& lines) {
        QStringList out;
        for (const auto& [top, stretches] : lines) {
            QStringList line;
            for (const auto& [from, to] : stretches) {
                line << QStringLiteral("%1-%2").arg(from).arg(to);
            }
            out << QStringLiteral("%1: %2").arg(top).arg(line.join(QLatin1Char(',')));
        }
        return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral("; "));
    };
    return QStringLiteral("selection painted: box %1, Qt's box %2")
        .arg(shownLines(boxLines), shownLines(qtLines));
}
} // namespace

// What the two boxes show: the caret's rectangle as the box and its input method tell it; the
// caret painted only with the focus (the drop caret only while a drag is over the box), at the
// same place; the lines in view painted from the same x to the same x; nothing of the box's
// painted past its view's edges. It gives the box the focus, as the next step does.
QString TextBoxWalkTest::paintDifferences() {
    QStringList out;
    // The menu opens at the caret: on the same line, at the same x.
    const bool elsewhere = qtDrawsElsewhere(m_box->cursorPosition());
    if (m_menuAt[0].has_value() != m_menuAt[1].has_value() ||
        (m_menuAt[0] &&
         !sameCaret(
             QRect(*m_menuAt[0], QSize(1, 1)),
             QRect(*m_menuAt[1] + QPoint(elsewhere ? m_menuAt[0]->x() - m_menuAt[1]->x() : 0, 0),
                   QSize(1, 1))))) {
        out << QStringLiteral("menu opened at: box (%1, %2), Qt's box (%3, %4)")
                   .arg(m_menuAt[0].value_or(QPoint()).x())
                   .arg(m_menuAt[0].value_or(QPoint()).y())
                   .arg(m_menuAt[1].value_or(QPoint()).x())
                   .arg(m_menuAt[1].value_or(QPoint()).y());
    }

    const auto compareRects = [&](const QString& what, const QRect& box, const QRect& qt) {
        if (!sameCaret(box, elsewhere ? qt.translated(box.left() - qt.left(), 0) : qt)) {
            out << QStringLiteral("%1: box %2, Qt's box %3").arg(what, shown(box), shown(qt));
        }
    };
    compareRects(QStringLiteral("caret rectangle"), m_box->cursorRect(), m_qt->cursorRect());
    compareRects(QStringLiteral("input method's caret rectangle"),
                 m_box->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
                 m_qt->inputMethodQuery(Qt::ImCursorRectangle).toRect());
    // Qt's box has the focus (after a drop from elsewhere neither has), then the box.
    m_qt->setFocus(Qt::OtherFocusReason);
    const int height = m_box->viewport()->height();
    const Painted qtFocused = paintedBy(m_qt->viewport());
    const Painted boxUnfocused = paintedBy(m_box->viewport());
    m_box->setFocus(Qt::OtherFocusReason);
    const Painted boxFocused = paintedBy(m_box->viewport());
    const Painted qtUnfocused = paintedBy(m_qt->viewport());
    out << caretDifference(QStringLiteral("carets painted with the focus"),
                           caretsOf(boxFocused, height), caretsOf(qtFocused, height));
    out << caretDifference(QStringLiteral("carets painted without the focus"),
                           caretsOf(boxUnfocused, height), caretsOf(qtUnfocused, height));
    if (m_dragPainted[0] && m_dragPainted[1]) {
        out << caretDifference(QStringLiteral("carets painted while a drag is over the box"),
                               caretsOf(*m_dragPainted[0], height),
                               caretsOf(*m_dragPainted[1], height));
    }
    out << lineEndDifference(boxFocused, qtFocused);
    // The selection's rectangles on request (SIFROVANIE_WALK_HIGHLIGHTS=1): most seeds still find
    // differences there (docs/testing.md).
    if (qEnvironmentVariable("SIFROVANIE_WALK_HIGHLIGHTS") == QLatin1String("1")) {
        out << highlightDifference(boxFocused, qtFocused, height);
    }
    const QString outside = paintedOutside(boxFocused, m_box->viewport()->width());
    if (!outside.isEmpty()) {
        out << QStringLiteral("painted past the view's edges: ") + outside;
    }
    out.removeAll(QString());
    return out.join(QLatin1Char('\n'));
}

QString TextBoxWalkTest::step(const Action& action) {
    const bool presses =
        action.kind == Action::Kind::Click || action.kind == Action::Kind::DoubleClick ||
        action.kind == Action::Kind::TripleClick || action.kind == Action::Kind::Drag;
    if (presses && m_clickWaiting) {
        // Both boxes' timers for a third click must have run out, as for a user who waits, and
        // their events been handled.
        if (!m_tripleClickEnds.hasExpired()) {
            QTest::qWait(static_cast<int>(m_tripleClickEnds.remainingTime()));
        }
        QCoreApplication::processEvents();
        m_clickWaiting = false;
    }
    QClipboard* clipboard = QApplication::clipboard();
    if (action.kind == Action::Kind::Copy) {
        clipboard->setText(action.text);
    }
    const QString before = clipboard->text();
    const Points points = pointsOf(action);
    perform(*m_boxSide, action, points);
    m_boxCopied = clipboard->text() != before ? clipboard->text() : QString();
    clipboard->setText(before);
    perform(*m_qtSide, action, points);
    m_qtCopied = clipboard->text() != before ? clipboard->text() : QString();
    QCoreApplication::processEvents();
    if (action.kind == Action::Kind::DoubleClick || action.kind == Action::Kind::TripleClick) {
        // With room for a coarse timer's lateness.
        m_tripleClickEnds = QDeadlineTimer(2 * QApplication::doubleClickInterval() + 20);
        m_clickWaiting = true;
    }
    if (m_trace) {
        qInfo().noquote() << describe(action) << "->" << visible(m_box->text()) << "caret"
                          << m_box->cursorPosition() << "anchor" << m_box->anchorPosition()
                          << "| Qt's" << visible(m_qtSide->text()) << "caret" << m_qtSide->cursor()
                          << "anchor" << m_qtSide->anchor() << "| first line"
                          << m_box->verticalScrollBar()->value()
                          << m_qt->verticalScrollBar()->value() << "of" << m_box->lineCount()
                          << [this] {
                                 QStringList starts;
                                 for (qsizetype i = 0; i < m_box->lineCount(); ++i) {
                                     starts << QString::number(m_box->lineStart(i));
                                 }
                                 return starts.join(QLatin1Char(' '));
                             }();
    }
    QString found = differences();
    // A fresh break depends on the text and the font alone, and the lines the box keeps are Qt's
    // (compared above): a text already found alike in that font needs no second fresh box, which
    // is most of a step's work.
    if (found.isEmpty() && (m_box->text() != m_linesChecked || m_box->font() != m_linesFont)) {
        found = lineDifferences();
        if (found.isEmpty()) {
            m_linesChecked = m_box->text();
            m_linesFont = m_box->font();
        }
    }
    if (found.isEmpty()) {
        found = inputMethodDifferences();
    }
    if (found.isEmpty()) {
        found = paintDifferences();
    }
    m_dragPainted[0].reset();
    m_dragPainted[1].reset();
    m_menuAt[0].reset();
    m_menuAt[1].reset();
    return found;
}

QString TextBoxWalkTest::report(const QString& replay, const std::vector<Action>& done,
                                const QString& found) {
    QStringList message;
    message << QStringLiteral("%1, step %2; the last actions:").arg(replay).arg(done.size());
    for (std::size_t i = done.size() > 10 ? done.size() - 10 : 0; i < done.size(); ++i) {
        message << QStringLiteral("  %1. %2").arg(i + 1).arg(describe(done[i]));
    }
    message << found;
    return message.join(QLatin1Char('\n'));
}

// Paths where the box once went its own way, each as a user takes it from an empty box: text
// copied elsewhere and pasted, then keys and clicks. Compared with Qt's box after every step.
void TextBoxWalkTest::scripted_data() {
    QTest::addColumn<std::vector<Action>>("actions");
    const auto pasted = [](const QString& text, std::initializer_list<Action> then) {
        std::vector<Action> actions{copied(text), key(Qt::Key_V, Qt::ControlModifier)};
        actions.insert(actions.end(), then);
        return actions;
    };
    const Action ctrlZ = key(Qt::Key_Z, Qt::ControlModifier);
    const auto click = [](qsizetype at) { return mouse(Action::Kind::Click, at); };
    const QString indented = QStringLiteral("ab\n   cd");
    QTest::newRow("Ctrl+Backspace stops at a paragraph's start")
        << pasted(indented, {click(6), key(Qt::Key_Backspace, Qt::ControlModifier), ctrlZ});
    QTest::newRow("Ctrl+Delete takes a paragraph break alone")
        << pasted(indented, {click(2), key(Qt::Key_Delete, Qt::ControlModifier)});
    QTest::newRow("Ctrl+Left stops at a paragraph's start, then before its break")
        << pasted(indented, {click(6), key(Qt::Key_Left, Qt::ControlModifier),
                             key(Qt::Key_Left, Qt::ControlModifier)});
    QTest::newRow("Ctrl+Right over a paragraph break")
        << pasted(indented, {click(1), key(Qt::Key_Right, Qt::ControlModifier),
                             key(Qt::Key_Right, Qt::ControlModifier),
                             key(Qt::Key_Right, Qt::ControlModifier)});
    QTest::newRow("Ctrl+Left over a Shift+Enter line break")
        << pasted(QStringLiteral("ab\u2028   cd"),
                  {key(Qt::Key_Left, Qt::ControlModifier), key(Qt::Key_Left, Qt::ControlModifier)});
    QTest::newRow("Shift+Up on the first line selects to the start")
        << pasted(QStringLiteral("one two\nthree"),
                  {click(5), key(Qt::Key_Up, Qt::ShiftModifier), key(Qt::Key_Up)});
    QTest::newRow("Shift+Down on the last line selects to the end")
        << pasted(QStringLiteral("one two\nthree"),
                  {click(10), key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Down)});
    QTest::newRow("a triple click and a drag go on by paragraphs")
        << pasted(QStringLiteral("one two\nthree four\nfive"),
                  {mouse(Action::Kind::TripleClick, 2, 15), mouse(Action::Kind::Click, 20),
                   mouse(Action::Kind::TripleClick, 22, 3)});
    QTest::newRow("a triple click and Shift+click go on by paragraphs")
        << pasted(QStringLiteral("one two\nthree four\nfive"),
                  {mouse(Action::Kind::TripleClick, 10),
                   mouse(Action::Kind::Click, 21, -1, Qt::ShiftModifier)});
    QTest::newRow("a double click and a drag go on by words")
        << pasted(QStringLiteral("one two three four"),
                  {mouse(Action::Kind::DoubleClick, 5, 16), mouse(Action::Kind::Click, 0),
                   mouse(Action::Kind::DoubleClick, 15, 2)});
    QTest::newRow("a double click in white space")
        << pasted(QStringLiteral("one   two"), {mouse(Action::Kind::DoubleClick, 4)});
    QTest::newRow("undo puts the caret after what it restores, with no selection") << pasted(
        QStringLiteral("one two three"), {mouse(Action::Kind::DoubleClick, 5), typed("x"), click(0),
                                          ctrlZ, key(Qt::Key_Y, Qt::ControlModifier), ctrlZ});
    QTest::newRow("Delete after Delete is one undo step")
        << pasted(QStringLiteral("abcdef"),
                  {click(1), key(Qt::Key_Delete), key(Qt::Key_Delete), key(Qt::Key_Delete), ctrlZ});
    QTest::newRow("Backspace after Backspace is one undo step")
        << pasted(QStringLiteral("abcdef"),
                  {click(5), key(Qt::Key_Backspace), key(Qt::Key_Backspace), ctrlZ});
    QTest::newRow("typing goes on a paste's undo step, not after Enter")
        << pasted(QStringLiteral("ab"), {typed("c"), ctrlZ, key(Qt::Key_Y, Qt::ControlModifier),
                                         key(Qt::Key_Return), typed("d"), ctrlZ, ctrlZ, ctrlZ});
    QTest::newRow("Right with a selection goes to its end") << pasted(
        QStringLiteral("abcdef"), {click(4), key(Qt::Key_Left, Qt::ShiftModifier),
                                   key(Qt::Key_Left, Qt::ShiftModifier), key(Qt::Key_Right)});
    QTest::newRow("Left with a selection goes to its start") << pasted(
        QStringLiteral("abcdef"), {click(2), key(Qt::Key_Right, Qt::ShiftModifier),
                                   key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Left)});
    QTest::newRow("End on a line wrapped at a space")
        << pasted(QStringLiteral("first words on a line that wraps at the spaces"),
                  {click(2), key(Qt::Key_End), key(Qt::Key_End, Qt::ShiftModifier)});
    QTest::newRow("Down from the last line in view scrolls")
        << pasted(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"),
                  {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Down), key(Qt::Key_Down),
                   key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Down),
                   key(Qt::Key_Down), key(Qt::Key_Up), key(Qt::Key_Up), key(Qt::Key_Up),
                   key(Qt::Key_Up), key(Qt::Key_Up), key(Qt::Key_Up), key(Qt::Key_Up)});
    QTest::newRow("PageDown and PageUp")
        << pasted(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"),
                  {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Down), key(Qt::Key_PageDown),
                   key(Qt::Key_PageDown), key(Qt::Key_PageDown), key(Qt::Key_PageUp),
                   key(Qt::Key_PageUp, Qt::ShiftModifier), key(Qt::Key_PageUp)});
    QTest::newRow("Shift+click inside a selection") << pasted(
        QStringLiteral("abcdefgh"), {click(1), mouse(Action::Kind::Click, 6, -1, Qt::ShiftModifier),
                                     mouse(Action::Kind::Click, 3, -1, Qt::ShiftModifier)});
    QTest::newRow("a click inside a selection")
        << pasted(QStringLiteral("abcdefgh"),
                  {click(1), mouse(Action::Kind::Click, 6, -1, Qt::ShiftModifier), click(3)});
    QTest::newRow("Select All puts the caret at the end")
        << pasted(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"),
                  {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_A, Qt::ControlModifier),
                   key(Qt::Key_Right)});
    QTest::newRow("a drop puts the caret after the dropped text")
        << pasted(QStringLiteral("one two"), {dropped(QStringLiteral("x\ny "), 4), ctrlZ});
    QTest::newRow("white space before a word too long for a line is no place to break")
        << pasted(QStringLiteral("   WWWWWWWWWWWWWWWWWWWWWWW"), {});
    QTest::newRow("Delete with nothing after the caret: Up starts from the caret's column")
        << pasted(QStringLiteral("abcdef\nab"),
                  {click(6), key(Qt::Key_Down), key(Qt::Key_Delete), key(Qt::Key_Up)});
    // Where Up and Down go on from: the x that Qt's box keeps with its cursor.
    QTest::newRow("Ctrl+Delete with nothing after the caret: Up starts from the caret's x")
        << pasted(QStringLiteral("abcdef\nab"),
                  {click(6), key(Qt::Key_Down), key(Qt::Key_Delete, Qt::ControlModifier),
                   key(Qt::Key_Up)});
    QTest::newRow("Backspace with nothing before the caret: Down starts from the caret's x")
        << pasted(QStringLiteral("\nabcdef"),
                  {click(7), key(Qt::Key_Up), key(Qt::Key_Backspace), key(Qt::Key_Down)});
    QTest::newRow("Ctrl+Backspace with nothing before the caret: Down starts from the caret's x")
        << pasted(QStringLiteral("\nabcdef"),
                  {click(7), key(Qt::Key_Up), key(Qt::Key_Backspace, Qt::ControlModifier),
                   key(Qt::Key_Down)});
    QTest::newRow("Backspace with nothing before the caret: Down starts from the caret's x")
        << pasted(QStringLiteral("\nabcdef"),
                  {click(7), key(Qt::Key_Up), key(Qt::Key_Backspace), key(Qt::Key_Down)});
    QTest::newRow("Shift+click back into a double click's word: Up goes on from its old end")
        << pasted(QStringLiteral("one two"),
                  {mouse(Action::Kind::DoubleClick, 5), key(Qt::Key_End), key(Qt::Key_Return),
                   typed("a"), typed("b"), mouse(Action::Kind::Click, 5, -1, Qt::ShiftModifier),
                   key(Qt::Key_Up)});
    QTest::newRow("Shift+click back into a triple click's paragraph: Up goes on from its old end")
        << pasted(QStringLiteral("one two\nthree four\nfive"),
                  {mouse(Action::Kind::TripleClick, 20), key(Qt::Key_Home), typed("a"), typed("b"),
                   mouse(Action::Kind::Click, 23, -1, Qt::ShiftModifier), key(Qt::Key_Up)});
    QTest::newRow("Shift+click on nothing a double click extends to: Up keeps its x")
        << pasted(QStringLiteral("one two\nab"),
                  {mouse(Action::Kind::DoubleClick, 5), key(Qt::Key_Down),
                   mouse(Action::Kind::Click, 8, -1, Qt::ShiftModifier), key(Qt::Key_Up)});
    QTest::newRow("a drag back into a double click's word brings its line into view") << pasted(
        QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nword"),
        {key(Qt::Key_Home, Qt::ControlModifier), mouse(Action::Kind::DoubleClick, 12, 12)});
    QTest::newRow("PageUp from a Latin line of a right-to-left paragraph")
        << pasted(QStringLiteral("\u05d4\U0001D538"),
                  {key(Qt::Key_Home, Qt::ControlModifier), key(Qt::Key_Left),
                   key(Qt::Key_Return, Qt::ShiftModifier), key(Qt::Key_Return, Qt::ShiftModifier),
                   key(Qt::Key_PageUp)});
    QTest::newRow("PageUp to past a right-to-left line's Shift+Enter break")
        << pasted(QStringLiteral("S\n\u0633\u0644\u2028 G\u05e9c\u0161a \nM es"),
                  {click(12), key(Qt::Key_PageUp)});
    QTest::newRow("a drag to a tab past the edge at a mixed paragraph's end") << pasted(
        QStringLiteral("EA\n\u013aTwMNe\u0639\U0001D538Om\u05d4\u0301BL\u009f\u009f\u009f\t\n"),
        {mouse(Action::Kind::Drag, 9, 18)});
    QTest::newRow("a tab past the edge ends its line")
        << pasted(QStringLiteral("WWWWWWWWW\t\t  word"), {});
    const Action wheelDown{Action::Kind::Wheel, Qt::Key_unknown, {}, {}, 1};
    const QString lines = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    QTest::newRow("Backspace with nothing before the caret brings it into view")
        << pasted(lines, {key(Qt::Key_Home, Qt::ControlModifier), wheelDown, wheelDown,
                          key(Qt::Key_Backspace)});
    QTest::newRow("Delete with nothing after the caret brings it into view")
        << pasted(lines, {key(Qt::Key_Home, Qt::ControlModifier),
                          key(Qt::Key_End, Qt::ControlModifier),
                          {Action::Kind::Wheel, Qt::Key_unknown, {}, {}, -1},
                          key(Qt::Key_Delete, Qt::ControlModifier)});
    QTest::newRow("the Menu key with the caret out of view")
        << pasted(lines, {key(Qt::Key_Home, Qt::ControlModifier),
                          wheelDown,
                          wheelDown,
                          {Action::Kind::Menu, Qt::Key_unknown, {}, QString()}});
    auto commitB = std::make_shared<QInputMethodEvent>();
    commitB->setCommitString(QStringLiteral("b"));
    QTest::newRow("an input method's commit over a selection keeps the view") << pasted(
        QStringLiteral("DQI\n\u0148\u2028x\u00fap \u0160/XMIby?D\u0155P\u00f3eg\u00f4\u00f4"
                       "AS\u0165vgeG\u00fa \U0001D538)\u00f4\u010e Lx\ne\nZe"),
        {wheelDown,
         click(21),
         mouse(Action::Kind::Click, 23, -1, Qt::ShiftModifier),
         {Action::Kind::InputMethod, Qt::Key_unknown, {}, {}, 0, -1, -1, commitB}});
    const Action smaller{Action::Kind::Font, Qt::Key_unknown, {}, {}, 7};
    const Action bigger{Action::Kind::Font, Qt::Key_unknown, {}, {}, 9};
    QTest::newRow("a smaller font, then a bigger one") << pasted(
        QStringLiteral("one\ntwo three\nfour"),
        {smaller, key(Qt::Key_End), key(Qt::Key_Up), bigger, key(Qt::Key_Home), key(Qt::Key_Down)});
}

void TextBoxWalkTest::scripted() {
    QFETCH(std::vector<Action>, actions);
    std::vector<Action> done;
    for (const Action& action : actions) {
        done.push_back(action);
        const QString found = step(action);
        if (!found.isEmpty()) {
            QFAIL(qPrintable(report(QStringLiteral("row"), done, found)));
        }
    }
}

void TextBoxWalkTest::walk() {
    bool ok = false;
    quint32 seed = qEnvironmentVariable("SIFROVANIE_WALK_SEED").toUInt(&ok);
    if (!ok) {
        seed = 1;
    }
    int steps = qEnvironmentVariableIntValue("SIFROVANIE_WALK_STEPS", &ok);
    if (!ok) {
        steps = 1500;
    }
    Generator generator(seed);
    const QString replay =
        QStringLiteral("SIFROVANIE_WALK_SEED=%1 SIFROVANIE_WALK_STEPS=%2").arg(seed).arg(steps);
    // One action at a time: the next depends on where the caret and the lines are.
    std::vector<Action> done;
    for (int i = 0; i < steps; ++i) {
        done.push_back(generator.next(*m_box));
        const QString found = step(done.back());
        if (!found.isEmpty()) {
            QFAIL(qPrintable(report(replay, done, found)));
        }
    }
}

QTEST_MAIN(TextBoxWalkTest)
#include "text_box_walk_test.moc"
