#include "text_control.h"

#include "text_boundaries.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCharFormat>

#include <algorithm>
#include <optional>

namespace {
constexpr char16_t paragraphSeparator = 0x2029;
constexpr char16_t lineSeparator = 0x2028;

bool isSeparator(QChar c) {
    return linebreak::isSeparator(c.unicode());
}

// Whether a key press types its text, as in Qt's own boxes: format characters (joiners, marks
// of direction, the soft hyphen) always; otherwise printable characters, private-use ones and
// whole surrogate pairs, unless Ctrl or Ctrl+Shift alone is held (AltGr, Ctrl+Alt, types).
// Control characters never, and Tab neither: it moves the focus.
bool isTyped(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.at(0);
    if (first.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

enum class EditKey {
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    DeleteStartOfWord,
    DeleteEndOfWord,
    DeleteEndOfLine,
    Backspace,
    Delete,
    ParagraphSeparator,
    LineSeparator
};

struct EditBinding {
    QKeySequence::StandardKey key;
    EditKey action;
    bool beforeShortcuts; // the box takes it while it has the focus, whatever the window's are
};

// In the order they are tried: Ctrl+Backspace is a word's deletion before it is a Backspace.
constexpr EditBinding editBindings[] = {
    {QKeySequence::Undo, EditKey::Undo, true},
    {QKeySequence::Redo, EditKey::Redo, true},
    {QKeySequence::Cut, EditKey::Cut, true},
    {QKeySequence::Copy, EditKey::Copy, true},
    {QKeySequence::Paste, EditKey::Paste, true},
    {QKeySequence::SelectAll, EditKey::SelectAll, true},
    {QKeySequence::DeleteStartOfWord, EditKey::DeleteStartOfWord, true},
    {QKeySequence::DeleteEndOfWord, EditKey::DeleteEndOfWord, true},
    {QKeySequence::DeleteEndOfLine, EditKey::DeleteEndOfLine, true}, // Ctrl+K on X11
    {QKeySequence::Backspace, EditKey::Backspace, true},
    {QKeySequence::Delete, EditKey::Delete, true},
    {QKeySequence::InsertParagraphSeparator, EditKey::ParagraphSeparator, false},
    {QKeySequence::InsertLineSeparator, EditKey::LineSeparator, false},
};

const QString plainText = QStringLiteral("text/plain");
} // namespace

// The selected text, made when the primary selection is read (a middle click, another program's
// paste) rather than every time the selection changes: copied at each change, as Qt's own boxes
// do, it cost a quarter of a second per Shift+arrow with ten million characters selected.
class PrimarySelection final : public QMimeData {
public:
    PrimarySelection(const TextDocument& document, qsizetype start, qsizetype end)
        : m_document(&document), m_start(start), m_end(end) {}

    bool isKept() const { return m_document == nullptr; }
    void select(qsizetype start, qsizetype end) {
        m_start = start;
        m_end = end;
    }
    // The text is about to change or go: from now on the selection is the text it had.
    void keep() {
        if (m_document != nullptr) {
            m_kept = current(); // shared, not copied, when it is the whole text
            m_document = nullptr;
        }
    }

    QStringList formats() const override { return {plainText}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == plainText; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType /*type*/) const override {
        if (mimeType != plainText) {
            return {};
        }
        return TextControl::withNewlines(m_document != nullptr ? current() : m_kept);
    }

private:
    QString current() const { return m_document->text().mid(m_start, m_end - m_start); }

    const TextDocument* m_document;
    qsizetype m_start;
    qsizetype m_end;
    QString m_kept;
};

namespace {
std::optional<EditKey> editKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    for (const EditBinding& binding : editBindings) {
        // Backspace with Shift too, as in Qt's boxes.
        const bool plainBackspace = binding.action == EditKey::Backspace &&
                                    event.key() == Qt::Key_Backspace &&
                                    !(modifiers & ~Qt::ShiftModifier);
        if (plainBackspace || event.matches(binding.key)) {
            return binding.action;
        }
    }
    return std::nullopt;
}
} // namespace

enum class TextControl::Move {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    StartOfLine,
    EndOfLine,
    StartOfBlock,
    EndOfBlock,
    Start,
    End,
    NextLine,
    PreviousLine,
    NextPage,
    PreviousPage
};

// CR LF, a lone CR or LF and U+2029 each become one paragraph separator; U+2028 stays. The text
// is returned as it is, without a copy, when it has no CR or LF; a copy has room to type on, should
// it replace the whole text.
QString TextControl::withSeparators(QString text) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString out;
    out.reserve(text.size() + TextDocument::roomFor(text.size()));
    out.resize(text.size());
    QChar* to = out.data();
    const QChar* from = text.constData();
    const QChar* const end = from + text.size();
    while (from != end) {
        const QChar c = *from++;
        if (c == QLatin1Char('\r')) {
            if (from != end && *from == QLatin1Char('\n')) {
                ++from;
            }
            *to++ = QChar(paragraphSeparator);
        } else if (c == QLatin1Char('\n')) {
            *to++ = QChar(paragraphSeparator);
        } else {
            *to++ = c;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

QString TextControl::withNewlines(QString text) {
    // Without a separator the text is returned as it is: a text shared with the box stays
    // shared, not copied (a screen reader may ask for all ten million characters).
    const QStringView view(text);
    if (!view.contains(QChar(paragraphSeparator)) && !view.contains(QChar(lineSeparator))) {
        return text;
    }
    // One pass that the compiler can vectorise.
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* from = view.utf16();
    auto* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        to[i] = linebreak::isSeparator(from[i]) ? u'\n' : from[i];
    }
    return out;
}

TextControl::TextControl(TextDocument& document, TextLayout& layout, View& view)
    : m_document(document), m_layout(layout), m_view(view) {}

TextControl::~TextControl() {
    keepPrimarySelection(); // the clipboard may outlive the box
}

QString TextControl::selectedText() const {
    return m_document.text().mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextControl::setCursorPosition(qsizetype position, bool keepAnchor) {
    m_cursor = std::clamp<qsizetype>(position, 0, m_document.size());
    if (!keepAnchor) {
        m_anchor = m_cursor;
    }
    m_atLineEnd = false;
    cursorMoved();
}

void TextControl::selectAll() {
    m_anchor = 0;
    m_cursor = m_document.size();
    m_atLineEnd = false;
    cursorMoved(false, false, CaretMove::SelectedAll); // as in Qt's box, the view stays
}

qsizetype TextControl::caretLine() const {
    const qsizetype line = m_layout.lineAt(m_cursor);
    if (m_atLineEnd && line > 0 && m_cursor == m_layout.lineStart(line) &&
        !isSeparator(m_document.text()[m_cursor - 1])) {
        return line - 1;
    }
    return line;
}

TextLayout::Preedit TextControl::preedit() const {
    if (m_preedit.isEmpty()) {
        return {};
    }
    return {caretLine(), m_cursor, m_preedit, m_preeditFormats, m_preeditCursor};
}

qreal TextControl::xOfPosition(qsizetype position) const {
    const qsizetype line = position == m_cursor ? caretLine() : m_layout.lineAt(position);
    return m_layout.xInLine(line, position, preedit());
}

void TextControl::cursorMoved(bool keepDesiredX, bool showCaret, CaretMove how) {
    if (!keepDesiredX) {
        m_desiredX = -1;
    }
    caretMayHaveMoved();
    m_view.caretMoved(how, showCaret);
}

void TextControl::caretMayHaveMoved() {
    if (m_cursor != m_caretSeen) {
        m_pageY = -1;
        m_caretSeen = m_cursor;
    }
}

void TextControl::followEdit(qsizetype position, qsizetype removed, qsizetype added) {
    // As a document's cursors: inside what went, to where it was; at or after an insertion,
    // after it.
    for (qsizetype* p :
         {&m_word.anchor, &m_word.position, &m_paragraph.anchor, &m_paragraph.position}) {
        if (*p >= position) {
            *p = (*p < position + removed ? position : *p - removed) + added;
        }
    }
}

void TextControl::edit(qsizetype position, qsizetype removeCount, QString inserted, Caret caret,
                       TextDocument::Join join, bool sameStep, qsizetype cursorBefore) {
    keepPrimarySelection();
    const std::optional<TextDocument::Change> change = m_document.replace(
        position, removeCount, std::move(inserted), join, sameStep, cursorBefore);
    if (!change) {
        return;
    }
    const qsizetype added = change->inserted.size();
    followEdit(position, removeCount, added);
    if (caret == Caret::AfterInsertion) {
        m_cursor = m_anchor = position + added;
    } else {
        // As any other cursor in a document: after the change if it was in or after it.
        const auto follow = [&](qsizetype p) {
            if (p < position) {
                return p;
            }
            return p <= position + removeCount ? position + added : p + added - removeCount;
        };
        m_cursor = follow(m_cursor);
        m_anchor = follow(m_anchor);
    }
    m_atLineEnd = false;
    m_desiredX = -1;
    caretMayHaveMoved();
    m_view.textChanged(*change, caret == Caret::AfterInsertion);
}

void TextControl::insert(const QString& text) {
    edit(selectionStart(), selectionEnd() - selectionStart(), withSeparators(text),
         Caret::AfterInsertion, TextDocument::Join::Later);
}

void TextControl::undo() {
    keepPrimarySelection();
    if (const std::optional<TextDocument::Restored> restored = m_document.undo()) {
        showRestored(*restored);
    } else {
        m_view.ensureCaretVisible(); // as Qt's box, with nothing to undo
    }
}

void TextControl::redo() {
    keepPrimarySelection();
    if (const std::optional<TextDocument::Restored> restored = m_document.redo()) {
        showRestored(*restored);
    } else {
        m_view.ensureCaretVisible(); // as Qt's box, with nothing to redo
    }
}

void TextControl::showRestored(const TextDocument::Restored& restored) {
    for (const TextDocument::Change& change : restored.changes) {
        followEdit(change.position, change.removed.size(), change.inserted.size());
    }
    m_cursor = m_anchor = restored.cursor;
    m_atLineEnd = false;
    m_desiredX = -1;
    caretMayHaveMoved();
    for (std::size_t i = 0; i < restored.changes.size(); ++i) {
        m_view.textChanged(restored.changes[i], i + 1 == restored.changes.size());
    }
}

void TextControl::deleteSelection() {
    if (hasSelection()) {
        edit(selectionStart(), selectionEnd() - selectionStart(), QString(), Caret::AfterInsertion);
    }
}

void TextControl::copy() {
    if (hasSelection()) {
        QApplication::clipboard()->setText(withNewlines(selectedText()));
    }
}

void TextControl::cut() {
    if (hasSelection()) {
        copy();
        deleteSelection();
    }
}

bool TextControl::canPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText() && !data->text().isEmpty();
}

void TextControl::paste() {
    insertFromMimeData(QApplication::clipboard()->mimeData());
}

void TextControl::offerPrimarySelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!hasSelection() || !clipboard->supportsSelection()) {
        return;
    }
    if (m_primary != nullptr && !m_primary->isKept()) {
        // Still ours (the clipboard deletes it when another takes the selection): no round trip
        // to the display for every Shift+arrow.
        m_primary->select(selectionStart(), selectionEnd());
        return;
    }
    auto* offered = new PrimarySelection(m_document, selectionStart(), selectionEnd());
    m_primary = offered;
    clipboard->setMimeData(offered, QClipboard::Selection);
}

void TextControl::keepPrimarySelection() {
    if (m_primary != nullptr) {
        m_primary->keep();
        m_primary = nullptr;
    }
}

void TextControl::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        return;
    }
    QString text = withSeparators(source->text());
    if (text.isEmpty()) { // as in Qt's boxes, pasting nothing keeps the selection
        return;
    }
    insert(text);
}

bool TextControl::isEditingKey(const QKeyEvent& event) {
    return isTyped(event) ||
           std::any_of(std::begin(editBindings), std::end(editBindings),
                       [&event](const EditBinding& binding) {
                           return binding.beforeShortcuts && event.matches(binding.key);
                       });
}

void TextControl::keyPress(QKeyEvent* event) {
    if (m_preedit.isEmpty() && moveByKey(event)) {
        event->accept();
        return;
    }
    const std::optional<EditKey> key = editKeyOf(*event);
    if (!key) {
        if (!isTyped(*event)) {
            event->ignore();
            return;
        }
        edit(selectionStart(), selectionEnd() - selectionStart(), withSeparators(event->text()),
             Caret::AfterInsertion, TextDocument::Join::Typing);
        event->accept();
        return;
    }
    const QString& text = m_document.text();
    switch (*key) {
    case EditKey::Undo:
        undo();
        break;
    case EditKey::Redo:
        redo();
        break;
    // As in Qt's box, the keys that cut and paste bring the caret into view even when there is
    // nothing to cut or paste (the wheel may have scrolled it away).
    case EditKey::Cut:
        if (hasSelection()) {
            cut();
        } else {
            m_view.ensureCaretVisible();
        }
        break;
    case EditKey::Copy:
        copy();
        break;
    case EditKey::Paste: {
        // On X11, Ctrl+Shift+Insert pastes the primary selection, as in Qt's box.
        const bool primary = event->key() == Qt::Key_Insert &&
                             (event->modifiers() & ~Qt::KeypadModifier) ==
                                 (Qt::ControlModifier | Qt::ShiftModifier) &&
                             QApplication::clipboard()->supportsSelection();
        const QMimeData* source = QApplication::clipboard()->mimeData(
            primary ? QClipboard::Selection : QClipboard::Clipboard);
        if (source != nullptr && source->hasText() && !source->text().isEmpty()) {
            insertFromMimeData(source);
        } else {
            m_view.ensureCaretVisible();
        }
        break;
    }
    case EditKey::SelectAll:
        selectAll();
        break;
    // These three select what they delete as Qt's box does, by moving the caret: Up and Down
    // start again from the caret's x, even when there was nothing to delete (as after Backspace).
    case EditKey::DeleteStartOfWord:
        m_desiredX = -1;
        if (hasSelection()) {
            deleteSelection();
        } else {
            const qsizetype from = boundaries::previousWordStart(text, m_cursor);
            edit(from, m_cursor - from, QString(), Caret::AfterInsertion);
        }
        break;
    case EditKey::DeleteEndOfWord:
        m_desiredX = -1;
        if (hasSelection()) {
            deleteSelection();
        } else {
            edit(m_cursor, boundaries::nextWordStart(text, m_cursor) - m_cursor, QString(),
                 Caret::AfterInsertion);
        }
        break;
    case EditKey::DeleteEndOfLine: {
        // As in Qt's box: from the anchor to the end of the caret's paragraph.
        m_desiredX = -1;
        const qsizetype end = boundaries::paragraphEnd(text, m_cursor);
        const qsizetype from = std::min(m_anchor, end);
        edit(from, std::max(m_anchor, end) - from, QString(), Caret::AfterInsertion);
        break;
    }
    case EditKey::Backspace:
        m_desiredX = -1;
        if (hasSelection()) {
            deleteSelection();
        } else if (m_cursor > 0) {
            // One code point back, as Qt's boxes do: an accent typed last goes alone.
            qsizetype from = m_cursor - 1;
            if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate()) {
                --from;
            }
            edit(from, m_cursor - from, QString(), Caret::AfterInsertion,
                 TextDocument::Join::Deleting);
        }
        break;
    case EditKey::Delete:
        if (hasSelection()) {
            deleteSelection();
        } else if (m_cursor < text.size()) {
            edit(m_cursor, boundaries::nextGrapheme(text, m_cursor) - m_cursor, QString(),
                 Caret::AfterInsertion, TextDocument::Join::Deleting);
        } else {
            // Nothing to delete at the end; Up and Down still start again from the caret's x, as
            // in Qt's box.
            m_desiredX = -1;
        }
        break;
    case EditKey::ParagraphSeparator:
        edit(selectionStart(), selectionEnd() - selectionStart(),
             QString(QChar(paragraphSeparator)), Caret::AfterInsertion);
        break;
    case EditKey::LineSeparator:
        edit(selectionStart(), selectionEnd() - selectionStart(), QString(QChar(lineSeparator)),
             Caret::AfterInsertion, TextDocument::Join::Typing);
        break;
    }
    // A deleting key with nothing to delete still brings the caret into view, as in Qt's box:
    // the user scrolled away and pressed it where the caret is.
    switch (*key) {
    case EditKey::Backspace:
    case EditKey::Delete:
    case EditKey::DeleteStartOfWord:
    case EditKey::DeleteEndOfWord:
    case EditKey::DeleteEndOfLine:
        m_view.ensureCaretVisible();
        break;
    default:
        break;
    }
    event->accept();
}

bool TextControl::moveByKey(QKeyEvent* event) {
    struct Binding {
        QKeySequence::StandardKey key;
        Move move;
        bool select;
    };
    static const Binding bindings[] = {
        {QKeySequence::MoveToNextChar, Move::NextChar, false},
        {QKeySequence::SelectNextChar, Move::NextChar, true},
        {QKeySequence::MoveToPreviousChar, Move::PreviousChar, false},
        {QKeySequence::SelectPreviousChar, Move::PreviousChar, true},
        {QKeySequence::MoveToNextWord, Move::NextWord, false},
        {QKeySequence::SelectNextWord, Move::NextWord, true},
        {QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
        {QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
        {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
        {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
        {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
        {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
        {QKeySequence::MoveToStartOfBlock, Move::StartOfBlock, false},
        {QKeySequence::SelectStartOfBlock, Move::StartOfBlock, true},
        {QKeySequence::MoveToEndOfBlock, Move::EndOfBlock, false},
        {QKeySequence::SelectEndOfBlock, Move::EndOfBlock, true},
        {QKeySequence::MoveToStartOfDocument, Move::Start, false},
        {QKeySequence::SelectStartOfDocument, Move::Start, true},
        {QKeySequence::MoveToEndOfDocument, Move::End, false},
        {QKeySequence::SelectEndOfDocument, Move::End, true},
        {QKeySequence::MoveToNextLine, Move::NextLine, false},
        {QKeySequence::SelectNextLine, Move::NextLine, true},
        {QKeySequence::MoveToPreviousLine, Move::PreviousLine, false},
        {QKeySequence::SelectPreviousLine, Move::PreviousLine, true},
        {QKeySequence::MoveToNextPage, Move::NextPage, false},
        {QKeySequence::SelectNextPage, Move::NextPage, true},
        {QKeySequence::MoveToPreviousPage, Move::PreviousPage, false},
        {QKeySequence::SelectPreviousPage, Move::PreviousPage, true},
    };
    const auto binding = std::find_if(std::begin(bindings), std::end(bindings),
                                      [event](const Binding& b) { return event->matches(b.key); });
    if (binding == std::end(bindings)) {
        return false;
    }
    const Target target = moveTarget(binding->move, binding->select);
    if (target.stays) {
        // As in Qt's box, a move with nowhere to go keeps the selection.
        m_view.ensureCaretVisible();
        return true;
    }
    m_cursor = target.position;
    if (!binding->select) {
        m_anchor = target.position;
    }
    m_atLineEnd = target.atLineEnd;
    const int pageY = m_pageY;
    cursorMoved(target.keepX);
    if (target.page) {
        m_pageY = pageY;
    }
    return true;
}

TextControl::Target TextControl::lineTarget(qsizetype line) {
    if (m_desiredX < 0) {
        m_desiredX = xOfPosition(m_cursor);
    }
    Target target;
    target.keepX = true;
    target.position = m_layout.positionInLine(line, m_desiredX, preedit());
    // Past the text of a line that wraps without white space: its end, not the next start. (Past
    // a line break, which a right-to-left line's end may find, is the next line's start.)
    target.atLineEnd = target.position == m_layout.lineEnd(line) &&
                       m_layout.lineTextEnd(line) == target.position &&
                       line + 1 < m_layout.lineCount();
    return target;
}

// As Qt's box: the view moves by what it shows, and the caret line by line until it is as far
// from the top of the view as before the first of a run of page moves. Each step is an Up or Down
// move from where the last one landed, which is not always the next line: past the end of a
// right-to-left line a step lands on the line before it.
TextControl::Target TextControl::pageTarget(bool down) {
    m_view.ensureCaretVisible();
    const qsizetype caret = caretLine();
    if (m_pageY < 0) {
        m_pageY = m_view.lineTop(caret);
    }
    int lastY = m_pageY;
    const qsizetype lines = m_layout.lineCount();
    bool toEnd = false;
    if (down) {
        toEnd = m_view.endInView();
        if (!toEnd) {
            m_view.scrollToLine(m_view.pageTop(true));
        }
    } else {
        if (m_view.firstVisibleLine() == 0) {
            lastY = 0;
        }
        m_view.scrollToLine(m_view.pageTop(false));
    }
    Target target;
    target.stays = true;
    for (qsizetype at = caret; down ? at + 1 < lines : at > 0;) {
        const Target step = lineTarget(down ? at + 1 : at - 1);
        if (step.position == (target.stays ? m_cursor : target.position)) {
            break; // the step did not move
        }
        target = step;
        const qsizetype landed = m_layout.lineAt(step.position) - (step.atLineEnd ? 1 : 0);
        if (down ? landed <= at : landed >= at) {
            break;
        }
        at = landed;
        if (down ? !toEnd && m_view.lineTop(at) >= lastY : m_view.lineTop(at) <= lastY) {
            break;
        }
    }
    target.page = true;
    return target;
}

TextControl::Target TextControl::moveTarget(Move move, bool select) {
    const QString& text = m_document.text();
    const qsizetype line = caretLine();
    Target target{m_cursor};
    // The arrows go the way the caret's paragraph reads, in the text's order (as Qt's box): in a
    // right-to-left one, Left goes on to the next character.
    if (m_layout.direction(line) == Qt::RightToLeft) {
        switch (move) {
        case Move::NextChar:
            move = Move::PreviousChar;
            break;
        case Move::PreviousChar:
            move = Move::NextChar;
            break;
        case Move::NextWord:
            move = Move::PreviousWord;
            break;
        case Move::PreviousWord:
            move = Move::NextWord;
            break;
        default:
            break;
        }
    }
    switch (move) {
    case Move::NextChar:
        target.position =
            hasSelection() && !select ? selectionEnd() : boundaries::nextGrapheme(text, m_cursor);
        break;
    case Move::PreviousChar:
        target.position = hasSelection() && !select ? selectionStart()
                                                    : boundaries::previousGrapheme(text, m_cursor);
        break;
    case Move::NextWord:
        target.position = boundaries::nextWordStart(text, m_cursor);
        break;
    case Move::PreviousWord:
        target.position = boundaries::previousWordStart(text, m_cursor);
        break;
    case Move::StartOfLine:
        target.position = m_layout.lineStart(line);
        break;
    case Move::EndOfLine:
        target.position = m_layout.lineTextEnd(line);
        if (target.position == m_layout.lineEnd(line) && line + 1 < m_layout.lineCount()) {
            if (target.position > m_layout.lineStart(line) && text[target.position - 1].isSpace()) {
                --target.position; // before the white space the line wraps at
            } else {
                target.atLineEnd = true;
            }
        }
        break;
    case Move::StartOfBlock:
        target.position = boundaries::paragraphStart(text, m_cursor);
        break;
    case Move::EndOfBlock:
        target.position = boundaries::paragraphEnd(text, m_cursor);
        break;
    case Move::Start:
        target.position = 0;
        break;
    case Move::End:
        target.position = text.size();
        break;
    case Move::NextLine:
        // On the last line, Shift+Down selects to the end, as in Qt's box.
        if (line + 1 < m_layout.lineCount()) {
            target = lineTarget(line + 1);
        } else if (select) {
            target.position = text.size();
        } else {
            target.stays = true;
        }
        break;
    case Move::PreviousLine:
        if (line > 0) {
            target = lineTarget(line - 1);
        } else if (select) {
            target.position = 0;
        } else {
            target.stays = true;
        }
        break;
    case Move::NextPage:
    case Move::PreviousPage:
        target = pageTarget(move == Move::NextPage);
        break;
    }
    return target;
}

// As Qt's box takes an input method's event: new input first deletes the selection; then the
// commit, replacing its range around the caret; the selection the input method asks for, from
// the paragraph's start; and what is being composed, with its caret and formats.
void TextControl::inputMethod(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const bool input =
        !commit.isEmpty() || event->preeditString() != m_preedit || event->replacementLength() > 0;
    if (!input && event->attributes().isEmpty()) {
        event->ignore();
        return;
    }
    // Undone, an event's edits leave the caret where it was when they began elsewhere, as Qt's
    // box records the cursor at the start of its edit block.
    const qsizetype caretBefore = m_cursor;
    const qsizetype firstLine = m_view.firstVisibleLine();
    bool edited = false;
    if (input && hasSelection()) {
        edit(selectionStart(), selectionEnd() - selectionStart(), QString(), Caret::AfterInsertion,
             TextDocument::Join::Never, false, selectionStart() == caretBefore ? -1 : caretBefore);
        edited = true;
    }
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        const qsizetype start =
            std::clamp<qsizetype>(m_cursor + event->replacementStart(), 0, m_document.size());
        const qsizetype end =
            std::clamp<qsizetype>(start + event->replacementLength(), start, m_document.size());
        // The caret moves with the text, as under another cursor's edit: after a commit at it,
        // where it was after one that replaces text before it. A commit is an undo step of its
        // own, as in Qt's box, which typing after it goes on.
        edit(start, end - start, withSeparators(commit), Caret::Follow, TextDocument::Join::Later,
             edited, edited || start == caretBefore ? -1 : caretBefore);
        if (edited) {
            // Qt's box lays the text out once for both edits: the view does not follow the
            // shorter text between them.
            m_view.scrollToLine(firstLine);
        }
        m_view.ensureCaretVisible();
    }
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Selection) {
            const qsizetype paragraph = boundaries::paragraphStart(m_document.text(), m_cursor);
            const qsizetype size = m_document.size();
            m_anchor = std::clamp<qsizetype>(paragraph + attribute.start, 0, size);
            m_cursor = std::clamp<qsizetype>(m_anchor + attribute.length, 0, size);
            m_atLineEnd = false;
            cursorMoved();
        }
    }
    m_preedit = event->preeditString();
    m_preeditCursor = static_cast<int>(m_preedit.size());
    m_hideCaret = false;
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
            m_hideCaret = attribute.length == 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format =
                qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) {
                m_preeditFormats.append({attribute.start, attribute.length, format});
            }
        }
    }
    m_view.repaint();
    event->accept();
}

void TextControl::commitPreedit() {
    if (m_preedit.isEmpty()) {
        return;
    }
    // The input method commits what it has with an event of its own, if it can.
    QGuiApplication::inputMethod()->commit();
    m_preedit.clear();
    m_preeditCursor = 0;
    m_hideCaret = false;
    m_preeditFormats.clear();
    m_view.repaint();
}
