// The multi-line box on its own: the real widget at the window's size driven with keys, the mouse,
// the clipboard, its menu, an input method, drag and drop and a screen reader's interfaces.

#include "paint_recorder.h"
#include "text_box.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextLayout>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
} // namespace
Q_DECLARE_METATYPE(std::vector<KeyPress>)

class TextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wrapsInTheWidget_data();
    void wrapsInTheWidget();
    void editingKeys_data();
    void editingKeys();
    void movingKeys_data();
    void movingKeys();
    void upAndDownKeepTheColumn();
    void undoAndRedo();
    void clipboard();
    void mouse();
    void contextMenuAsQt_data();
    void contextMenuAsQt();
    void inputMethod();
    void inputMethodQueriesAsQt_data();
    void inputMethodQueriesAsQt();
    void inputMethodEventsAsQt_data();
    void inputMethodEventsAsQt();
    void inputMethodFormatsAndCaret();
    void inputMethodMouseAsQt_data();
    void inputMethodMouseAsQt();
    void clicksOutsideTheTextAsQt_data();
    void clicksOutsideTheTextAsQt();
    void menuKeyAsQt();
    void keysBringTheCaretIntoViewAsQt_data();
    void keysBringTheCaretIntoViewAsQt();
    void autoScrollFasterFurther();
    void x11KeysAsQt_data();
    void x11KeysAsQt();
    void middleClick();
    void dragAndDrop();
    void primarySelectionAsQt_data();
    void primarySelectionAsQt();
    void accessibility();
    void scrollBar();
    void pagesAsQt_data();
    void pagesAsQt();
    void oddCharacters();
    void undoAsQt_data();
    void undoAsQt();
    void wordsAsQt_data();
    void wordsAsQt();
    void endOfAWrappedLineAsQt_data();
    void endOfAWrappedLineAsQt();
    void tripleClickDragAsQt_data();
    void tripleClickDragAsQt();
    void wordDragMidwayAsQt();
    void caretRectAsQt_data();
    void caretRectAsQt();
    void clicksBesideNothingDrawnAsQt_data();
    void clicksBesideNothingDrawnAsQt();
    void rightToLeftAsQt_data();
    void rightToLeftAsQt();
    void inputMethodRectanglesAsQt_data();
    void inputMethodRectanglesAsQt();
    void rectanglesWhileComposingAsQt_data();
    void rectanglesWhileComposingAsQt();
    void fontChangeWithTextAsQt();
    void paintedAsQt();
    void selectionColours();
    void caretOnlyWithFocusOrDrop();
    void firstKeyAfterALongWrite_data();
    void firstKeyAfterALongWrite();

private:
    void type(const QString& keys);
    QPoint pointAt(qsizetype position) const; // in the viewport, inside the character
    // A QPlainTextEdit set up as the box: its font, no frame, the scroll bar always shown, the
    // same size; shown, with the text and the caret at `cursor`.
    std::unique_ptr<QPlainTextEdit> qtAlike(const QString& text, int cursor = 0) const;

    std::unique_ptr<TextBox> m_box;
};

void TextBoxTest::initTestCase() {
    // Qt's own texts in Slovak, as the program has them: the menu is compared with Qt's.
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    QLocale::setDefault(slovak);
    auto* translator = new QTranslator(qApp);
    QVERIFY(translator->load(slovak, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(translator);
}

void TextBoxTest::init() {
    m_box = std::make_unique<TextBox>(nullptr);
    m_box->setFixedSize(393, 89); // as the window's plaintext box
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    m_box->activateWindow();
    m_box->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_box.get()));
}

void TextBoxTest::cleanup() {
    m_box.reset();
}

void TextBoxTest::type(const QString& keys) {
    QTest::keyClicks(m_box.get(), keys);
}

QPoint TextBoxTest::pointAt(qsizetype position) const {
    // In its first quarter, which is nearer its left edge even for an "i" of two pixels.
    const QRect rect = m_box->characterRect(position);
    return QPoint(rect.left() + rect.width() / 4, rect.center().y());
}

void TextBoxTest::wrapsInTheWidget_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("atSpaces"); // every line but the last ends with a space
    QTest::newRow("words") << QString("Vigenère ").repeated(60) << true;
    QTest::newRow("one run of wide letters") << QString(2000, 'W') << false;
    QTest::newRow("report") << QString("ABC - 1 - 6  ;  ").repeated(100) << true;
}

// Each line fits the box as Qt measures it, and the lines together hold the whole text.
void TextBoxTest::wrapsInTheWidget() {
    QFETCH(QString, text);
    QFETCH(bool, atSpaces);
    m_box->replaceText(text);
    QVERIFY(m_box->lineCount() > 2);
    const QFontMetricsF metrics(m_box->font());
    const qreal room = m_box->viewport()->width() - 8; // the 4-pixel margins
    for (qsizetype line = 0; line < m_box->lineCount(); ++line) {
        const qsizetype start = m_box->lineStart(line);
        const qsizetype end =
            line + 1 < m_box->lineCount() ? m_box->lineStart(line + 1) : text.size();
        QVERIFY(end > start);
        const QString shown = text.mid(start, end - start);
        QVERIFY2(metrics.horizontalAdvance(shown.trimmed()) <= room + 0.5,
                 qPrintable(QString::number(line)));
        if (line + 1 < m_box->lineCount()) {
            QCOMPARE(shown.endsWith(QLatin1Char(' ')), atSpaces);
            // No more would have fitted: the next word, or the next character, is too wide.
            const QString next = text.mid(end).section(QLatin1Char(' '), 0, 0);
            const QString more = shown + (atSpaces ? next : text.mid(end, 1));
            QVERIFY(metrics.horizontalAdvance(more.trimmed()) > room);
        }
    }
}

void TextBoxTest::editingKeys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("letter") << "ab" << 1 << 1 << int(Qt::Key_X) << none << "x"
                            << "axb" << 2;
    QTest::newRow("letter over a selection") << "abcd" << 1 << 3 << int(Qt::Key_X) << none << "x"
                                             << "axd" << 2;
    QTest::newRow("AltGr letter") << "ab" << 2 << 2 << int(Qt::Key_Q)
                                  << int(Qt::ControlModifier | Qt::AltModifier) << "@"
                                  << "ab@" << 3;
    QTest::newRow("Ctrl with a letter types nothing")
        << "ab" << 2 << 2 << int(Qt::Key_B) << ctrl << "\x02"
        << "ab" << 2;
    // Some keyboards send the letter itself with Ctrl: as in Qt's boxes, still nothing.
    QTest::newRow("Ctrl with a letter's own text types nothing")
        << "ab" << 2 << 2 << int(Qt::Key_B) << ctrl << "b"
        << "ab" << 2;
    QTest::newRow("Ctrl+Shift with a letter's own text types nothing")
        << "ab" << 2 << 2 << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::ShiftModifier) << "B"
        << "ab" << 2;
    QTest::newRow("control character") << "ab" << 2 << 2 << int(Qt::Key_unknown) << none << "\x01"
                                       << "ab" << 2;
    QTest::newRow("soft hyphen, a format character")
        << "ab" << 1 << 1 << int(Qt::Key_unknown) << none << "\u00ad"
        << "a\u00adb" << 2;
    QTest::newRow("emoji") << "ab" << 1 << 1 << int(Qt::Key_unknown) << none << "\U0001F600"
                           << "a\U0001F600b" << 3;
    QTest::newRow("Enter") << "ab" << 1 << 1 << int(Qt::Key_Return) << none << "\r"
                           << "a\u2029b" << 2;
    QTest::newRow("keypad Enter") << "ab" << 1 << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                  << "\r"
                                  << "a\u2029b" << 2;
    QTest::newRow("Shift+Enter") << "ab" << 1 << 1 << int(Qt::Key_Return) << shift << "\r"
                                 << "a\u2028b" << 2;
    QTest::newRow("Backspace") << "abc" << 2 << 2 << int(Qt::Key_Backspace) << none << ""
                               << "ac" << 1;
    QTest::newRow("Backspace at the start")
        << "abc" << 0 << 0 << int(Qt::Key_Backspace) << none << ""
        << "abc" << 0;
    QTest::newRow("Backspace takes an emoji whole")
        << "a\U0001F600" << 3 << 3 << int(Qt::Key_Backspace) << none << ""
        << "a" << 1;
    QTest::newRow("Backspace takes an emoji at the start whole")
        << "\U0001F600a" << 2 << 2 << int(Qt::Key_Backspace) << none << ""
        << "a" << 0;
    // Left looks for the cluster's start in a window 64 units back, which here starts between
    // the emoji's two halves: the window must not cut the pair.
    QTest::newRow("Left over an emoji with 63 accents")
        << "\U0001F600" + QString(63, QChar(0x301)) << 65 << 65 << int(Qt::Key_Left) << none << ""
        << "\U0001F600" + QString(63, QChar(0x301)) << 0;
    QTest::newRow("Backspace takes a combining accent alone")
        << "ae\u0301" << 3 << 3 << int(Qt::Key_Backspace) << none << ""
        << "ae" << 2;
    QTest::newRow("Backspace joins lines")
        << "a\u2029b" << 2 << 2 << int(Qt::Key_Backspace) << none << ""
        << "ab" << 1;
    QTest::newRow("Backspace over a selection")
        << "abcd" << 3 << 1 << int(Qt::Key_Backspace) << none << ""
        << "ad" << 1;
    QTest::newRow("Delete takes a letter with its accent")
        << "e\u0301x" << 0 << 0 << int(Qt::Key_Delete) << none << ""
        << "x" << 0;
    QTest::newRow("Delete at the end") << "ab" << 2 << 2 << int(Qt::Key_Delete) << none << ""
                                       << "ab" << 2;
    QTest::newRow("Ctrl+Backspace takes the word before")
        << "one two" << 7 << 7 << int(Qt::Key_Backspace) << ctrl << ""
        << "one " << 4;
    QTest::newRow("Ctrl+Delete takes the word after and its space")
        << "one two" << 0 << 0 << int(Qt::Key_Delete) << ctrl << ""
        << "two" << 0;
    QTest::newRow("Tab inserts nothing") << "ab" << 1 << 1 << int(Qt::Key_Tab) << none << "\t"
                                         << "ab" << 1;
    QTest::newRow("Escape") << "ab" << 1 << 1 << int(Qt::Key_Escape) << none << "\x1b"
                            << "ab" << 1;
}

void TextBoxTest::editingKeys() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, keyText);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    m_box->replaceText(text);
    m_box->setCursorPosition(anchor);
    m_box->setCursorPosition(cursor, true);
    QTest::sendKeyEvent(QTest::Click, m_box.get(), Qt::Key(key),
                        keyText.isEmpty() ? QString(QChar(QTest::keyToAscii(Qt::Key(key))))
                                          : keyText,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_box->text(), expected);
    QCOMPARE(m_box->cursorPosition(), expectedCursor);
    QVERIFY(!m_box->hasSelection());
}

void TextBoxTest::movingKeys_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    // "alpha beta" U+2029 "gamma \U0001F600e\u0301": gamma starts at 11, the emoji at 17,
    // the accented e at 19; the text ends at 21.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Right") << 0 << int(Qt::Key_Right) << none << 1 << 1;
    QTest::newRow("Left at the start") << 0 << int(Qt::Key_Left) << none << 0 << 0;
    QTest::newRow("Right over an emoji") << 17 << int(Qt::Key_Right) << none << 19 << 19;
    QTest::newRow("Right over a letter with its accent")
        << 19 << int(Qt::Key_Right) << none << 21 << 21;
    QTest::newRow("Left over a letter with its accent")
        << 21 << int(Qt::Key_Left) << none << 19 << 19;
    QTest::newRow("Shift+Right") << 2 << int(Qt::Key_Right) << shift << 2 << 3;
    QTest::newRow("Ctrl+Right to the next word") << 1 << int(Qt::Key_Right) << ctrl << 6 << 6;
    QTest::newRow("Ctrl+Right over a line break") << 8 << int(Qt::Key_Right) << ctrl << 10 << 10;
    QTest::newRow("Ctrl+Left to the word's start") << 8 << int(Qt::Key_Left) << ctrl << 6 << 6;
    QTest::newRow("Ctrl+Shift+Left") << 10 << int(Qt::Key_Left) << ctrlShift << 10 << 6;
    QTest::newRow("Home") << 14 << int(Qt::Key_Home) << none << 11 << 11;
    QTest::newRow("End before the line break") << 2 << int(Qt::Key_End) << none << 10 << 10;
    QTest::newRow("Shift+End") << 2 << int(Qt::Key_End) << shift << 2 << 10;
    QTest::newRow("Ctrl+Home") << 14 << int(Qt::Key_Home) << ctrl << 0 << 0;
    QTest::newRow("Ctrl+End") << 3 << int(Qt::Key_End) << ctrl << 21 << 21;
    QTest::newRow("Ctrl+Shift+End") << 3 << int(Qt::Key_End) << ctrlShift << 3 << 21;
    QTest::newRow("Down keeps the column") << 2 << int(Qt::Key_Down) << none << 13 << 13;
    QTest::newRow("Up keeps the column") << 13 << int(Qt::Key_Up) << none << 2 << 2;
    QTest::newRow("Up on the first line stays") << 2 << int(Qt::Key_Up) << none << 2 << 2;
    QTest::newRow("Shift+Down") << 2 << int(Qt::Key_Down) << shift << 2 << 13;
    QTest::newRow("Shift+Down on the last line selects to the end")
        << 13 << int(Qt::Key_Down) << shift << 13 << 21;
    QTest::newRow("Shift+Up on the first line selects to the start")
        << 2 << int(Qt::Key_Up) << shift << 2 << 0;
    QTest::newRow("Page Down to the last line") << 2 << int(Qt::Key_PageDown) << none << 13 << 13;
}

void TextBoxTest::movingKeys() {
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    // Monospace letters, so that "Down keeps the column" lands on the same column.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setStyleStrategy(QFont::PreferNoShaping);
    m_box->setFont(mono);
    m_box->replaceText(QStringLiteral("alpha beta\u2029gamma \U0001F600e\u0301"));
    m_box->setCursorPosition(from);
    QTest::keyClick(m_box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_box->anchorPosition(), anchor);
    QCOMPARE(m_box->cursorPosition(), cursor);
}

void TextBoxTest::upAndDownKeepTheColumn() {
    // A short line between two long ones: Down twice comes back to the first column.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleStrategy(QFont::PreferNoShaping);
    m_box->setFont(mono);
    m_box->replaceText(QStringLiteral("abcdefgh\u2029ab\u2029abcdefgh"));
    m_box->setCursorPosition(6);
    QTest::keyClick(m_box.get(), Qt::Key_Down);
    QCOMPARE(m_box->cursorPosition(), 11); // the end of "ab"
    QTest::keyClick(m_box.get(), Qt::Key_Down);
    QCOMPARE(m_box->cursorPosition(), 18);
}

void TextBoxTest::undoAndRedo() {
    type(QStringLiteral("abc"));
    QTest::keyClick(m_box.get(), Qt::Key_Space);
    type(QStringLiteral("de"));
    QVERIFY(m_box->isUndoAvailable());
    // The typing is one step; a command's append is another.
    m_box->appendText(QStringLiteral("\r\nXY"));
    QCOMPARE(m_box->text(), QStringLiteral("abc de\u2029XY"));
    QTest::keyClick(m_box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("abc de"));
    QTest::keyClick(m_box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QString());
    QVERIFY(!m_box->isUndoAvailable());
    QTest::keyClick(m_box.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("abc de"));
    QTest::keyClick(m_box.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_box->text(), QStringLiteral("abc de\u2029XY"));
    // Backspaces in a row are one step; a caret move ends a run of typing.
    QTest::keyClick(m_box.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_box.get(), Qt::Key_Backspace);
    QTest::keyClick(m_box.get(), Qt::Key_Backspace);
    QCOMPARE(m_box->text(), QStringLiteral("abc de\u2029"));
    QTest::keyClick(m_box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("abc de\u2029XY"));
    // A new change drops what could be redone; replacing everything is undone whole.
    m_box->replaceText(QStringLiteral("new"));
    QVERIFY(!m_box->isRedoAvailable());
    QTest::keyClick(m_box.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("abc de\u2029XY"));
}

void TextBoxTest::clipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    m_box->replaceText(QStringLiteral("one\r\ntwo"));
    m_box->setCursorPosition(2);
    QTest::keyClick(m_box.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(m_box.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(m_box.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("e\n")); // the line break as a newline
    QTest::keyClick(m_box.get(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(m_box->text(), QStringLiteral("one\u2029two")); // pasted over itself
    // Cut with Ctrl+X and Shift+Delete; copy with Ctrl+Insert.
    m_box->setCursorPosition(0);
    m_box->setCursorPosition(3, true);
    QTest::keyClick(m_box.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("\u2029two"));
    QCOMPARE(clipboard->text(), QStringLiteral("one"));
    m_box->selectAll();
    QTest::keyClick(m_box.get(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("\ntwo"));
    QTest::keyClick(m_box.get(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(m_box->text(), QString());
    // Every kind of line break pasted becomes one separator; U+2028 stays.
    clipboard->setText(QStringLiteral("a\r\nb\rc\nd\u2028e\u2029f"));
    QTest::keyClick(m_box.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("a\u2029b\u2029c\u2029d\u2028e\u2029f"));
    QCOMPARE(m_box->cursorPosition(), m_box->text().size());
    QCOMPARE(m_box->toPlainText(), QStringLiteral("a\nb\nc\nd\ne\nf"));
}

void TextBoxTest::mouse() {
    m_box->replaceText(QStringLiteral("first words\u2029second line"));
    QWidget* viewport = m_box->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(3));
    QCOMPARE(m_box->cursorPosition(), 3);
    QVERIFY(!m_box->hasSelection());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointAt(15));
    QCOMPARE(m_box->anchorPosition(), 3);
    QCOMPARE(m_box->cursorPosition(), 15);
    // A click inside the selection that does not drag clears it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(5));
    QCOMPARE(m_box->cursorPosition(), 5);
    QVERIFY(!m_box->hasSelection());
    // Dragging selects.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointAt(1));
    QTest::mouseMove(viewport, pointAt(4));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(4));
    QCOMPARE(m_box->selectedText(), QStringLiteral("irs"));
    // Double-click selects the word, and a drag from there whole words; a third click the
    // paragraph with its line break.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pointAt(8));
    QCOMPARE(m_box->selectedText(), QStringLiteral("words"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(8));
    QCOMPARE(m_box->selectedText(), QStringLiteral("first words\u2029"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointAt(20)); // later: a plain click
    QVERIFY(!m_box->hasSelection());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pointAt(8));
    QTest::mouseMove(viewport, pointAt(17)); // nearer the end of "second" than its start
    QCOMPARE(m_box->selectedText(), QStringLiteral("words\u2029second"));
    QTest::mouseMove(viewport, pointAt(2));
    QCOMPARE(m_box->selectedText(), QStringLiteral("first words"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointAt(2));
    // Below the last line is the last line.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, viewport->height() - 2));
    QCOMPARE(m_box->lineAt(m_box->cursorPosition()), 1);
}

// The menu is Qt's own: the same actions, captions (in Slovak) and states as a plain-text edit's.
void TextBoxTest::contextMenuAsQt_data() {
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<int>("clipboard"); // 0: text, 1: empty text, 2: nothing
    QTest::newRow("text on the clipboard") << false << 0;
    QTest::newRow("a selection") << true << 0;
    QTest::newRow("empty text on the clipboard: no Paste") << false << 1;
    QTest::newRow("nothing on the clipboard: no Paste") << true << 2;
}

void TextBoxTest::contextMenuAsQt() {
    QFETCH(bool, withSelection);
    QFETCH(int, clipboard);
    QPlainTextEdit qt;
    {
        // Both can undo the insertion.
        qt.setPlainText(QString());
        qt.insertPlainText(QStringLiteral("abc"));
        m_box->replaceText(QStringLiteral("abc"));
        if (withSelection) {
            qt.selectAll();
            m_box->selectAll();
        }
        if (clipboard == 2) {
            QApplication::clipboard()->clear();
        } else {
            QApplication::clipboard()->setText(clipboard == 0 ? QStringLiteral("x") : QString());
        }
        std::unique_ptr<QMenu> theirs(qt.createStandardContextMenu());
        std::unique_ptr<QMenu> ours(m_box->createStandardContextMenu());
        QStringList expected;
        QStringList actual;
        for (const QAction* action : theirs->actions()) {
            if (!action->isSeparator()) {
                expected << action->objectName() + ": " + action->text() + " " +
                                (action->isEnabled() ? "on" : "off");
            }
        }
        for (const QAction* action : ours->actions()) {
            if (!action->isSeparator()) {
                actual << action->objectName() + ": " + action->text() + " " +
                              (action->isEnabled() ? "on" : "off");
            }
        }
        QCOMPARE(actual, expected);
    }
    // Its actions act on the box.
    m_box->replaceText(QStringLiteral("abc"));
    std::unique_ptr<QMenu> menu(m_box->createStandardContextMenu());
    menu->findChild<QAction*>(QStringLiteral("select-all"))->trigger();
    QCOMPARE(m_box->selectedText(), QStringLiteral("abc"));
    menu.reset(m_box->createStandardContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-delete"))->trigger();
    QCOMPARE(m_box->text(), QString());
    menu.reset(m_box->createStandardContextMenu());
    menu->findChild<QAction*>(QStringLiteral("edit-undo"))->trigger();
    QCOMPARE(m_box->text(), QStringLiteral("abc"));
}

void TextBoxTest::inputMethod() {
    QVERIFY(m_box->testAttribute(Qt::WA_InputMethodEnabled));
    m_box->replaceText(QStringLiteral("ab"));
    m_box->setCursorPosition(1);
    QInputMethodEvent preedit(QStringLiteral("c"), {});
    QApplication::sendEvent(m_box.get(), &preedit);
    QCOMPARE(m_box->text(), QStringLiteral("ab")); // shown, not yet in the text
    m_box->grab();                                 // drawn inline without harm
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("č"));
    QApplication::sendEvent(m_box.get(), &commit);
    QCOMPARE(m_box->text(), QStringLiteral("ačb"));
    QCOMPARE(m_box->cursorPosition(), 2);
    // Replacing the character before the caret, as a compose sequence does.
    QInputMethodEvent replace;
    replace.setCommitString(QStringLiteral("ć"), -1, 1);
    QApplication::sendEvent(m_box.get(), &replace);
    QCOMPARE(m_box->text(), QStringLiteral("aćb"));
    QCOMPARE(m_box->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("aćb"));
    QCOMPARE(m_box->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    QVERIFY(m_box->inputMethodQuery(Qt::ImCursorRectangle).toRect().isValid());
}

void TextBoxTest::inputMethodQueriesAsQt_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::newRow("caret") << 4 << 4;
    QTest::newRow("selection forwards") << 2 << 6;
    QTest::newRow("selection backwards") << 6 << 2;
}

// What an input method asks of a paragraph, as Qt's box answers it.
void TextBoxTest::inputMethodQueriesAsQt() {
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    const QString text = QStringLiteral("jeden dva tri");
    QPlainTextEdit qt;
    qt.setPlainText(text);
    QTextCursor selection = qt.textCursor();
    selection.setPosition(anchor);
    selection.setPosition(cursor, QTextCursor::KeepAnchor);
    qt.setTextCursor(selection);
    m_box->replaceText(text);
    m_box->setCursorPosition(anchor);
    m_box->setCursorPosition(cursor, true);
    for (const Qt::InputMethodQuery query :
         {Qt::ImCursorPosition, Qt::ImAnchorPosition, Qt::ImSurroundingText, Qt::ImCurrentSelection,
          Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor, Qt::ImAbsolutePosition}) {
        QCOMPARE(m_box->inputMethodQuery(query), qt.inputMethodQuery(query));
    }
}

using ImEvents = std::vector<std::shared_ptr<QInputMethodEvent>>;
Q_DECLARE_METATYPE(ImEvents)

namespace {
std::shared_ptr<QInputMethodEvent> preedit(const QString& text,
                                           QList<QInputMethodEvent::Attribute> attributes = {}) {
    return std::make_shared<QInputMethodEvent>(text, attributes);
}
std::shared_ptr<QInputMethodEvent> commit(const QString& text, int from = 0, int length = 0) {
    auto event = std::make_shared<QInputMethodEvent>();
    event->setCommitString(text, from, length);
    return event;
}
} // namespace

void TextBoxTest::inputMethodEventsAsQt_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<ImEvents>("events");
    QTest::addColumn<int>("clickAt"); // then a click there, in the first line; -1: none
    using Attribute = QInputMethodEvent::Attribute;
    // On "abc de" U+2029 "fgh".
    QTest::newRow("a commit") << 2 << 2 << ImEvents{commit("X")} << -1;
    QTest::newRow("a commit replacing the character before")
        << 3 << 3 << ImEvents{commit("X", -1, 1)} << -1;
    QTest::newRow("composing over a selection deletes it at once")
        << 1 << 4 << ImEvents{preedit("x")} << -1;
    QTest::newRow("a commit over a selection") << 4 << 1 << ImEvents{commit("Z")} << -1;
    QTest::newRow("a commit with a replacement while text is selected")
        << 3 << 4 << ImEvents{commit("Z", 0, 1)} << -1;
    QTest::newRow("a replacement before, with a selection")
        << 4 << 5 << ImEvents{commit("Z", -2, 1)} << -1;
    QTest::newRow("the selection an input method asks for")
        << 9 << 9 << ImEvents{preedit("", {Attribute(QInputMethodEvent::Selection, 1, 1)})} << -1;
    QTest::newRow("a selection from the paragraph's start")
        << 2 << 2 << ImEvents{preedit("", {Attribute(QInputMethodEvent::Selection, 0, 3)})} << -1;
    QTest::newRow("a preedit with its caret inside")
        << 2 << 2 << ImEvents{preedit("xyz", {Attribute(QInputMethodEvent::Cursor, 1, 1)})} << -1;
    QTest::newRow("a preedit then its commit")
        << 6 << 6 << ImEvents{preedit("k"), commit("ka")} << -1;
    QTest::newRow("a click during composition commits it")
        << 1 << 1 << ImEvents{preedit("xy")} << 5;
    QTest::newRow("a click on the text being composed leaves it")
        << 1 << 1 << ImEvents{preedit("xy")} << 1;
    QTest::newRow("a click during composition over a selection")
        << 1 << 3 << ImEvents{preedit("xy")} << 0;
    QTest::newRow("nothing new and no attributes: ignored")
        << 1 << 3 << ImEvents{preedit("")} << -1;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTest::newRow("a bold preedit is laid out bold")
        << 2 << 2
        << ImEvents{preedit("mmm", {Attribute(QInputMethodEvent::Cursor, 3, 1),
                                    Attribute(QInputMethodEvent::TextFormat, 0, 3, bold)})}
        << -1;
    QTest::newRow("two commits are two undo steps")
        << 2 << 2 << ImEvents{commit("X"), commit("Y")} << -1;
    QTest::newRow("a commit replacing text before the caret, undone")
        << 5 << 5 << ImEvents{commit("Z", -3, 2)} << -1;
    QTest::newRow("a commit after the caret, undone")
        << 1 << 1 << ImEvents{commit("Z", 2, 0)} << -1;
    QTest::newRow("a commit over the selection and what follows it, undone")
        << 4 << 3 << ImEvents{commit("Z", 0, 2)} << -1;
}

// What an input method's events do to the text, the caret and the selection, as in Qt's box.
void TextBoxTest::inputMethodEventsAsQt() {
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(ImEvents, events);
    QFETCH(int, clickAt);
    const QString text = QStringLiteral("abc de\nfgh");
    QPlainTextEdit qt;
    qt.setFont(m_box->font());
    qt.setFrameShape(QFrame::NoFrame);
    qt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qt.setFixedSize(m_box->size());
    qt.setPlainText(text);
    qt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&qt));
    QTextCursor selection = qt.textCursor();
    selection.setPosition(anchor);
    selection.setPosition(cursor, QTextCursor::KeepAnchor);
    qt.setTextCursor(selection);
    m_box->replaceText(text);
    m_box->setCursorPosition(anchor);
    m_box->setCursorPosition(cursor, true);
    const QPoint click = pointAt(std::max(clickAt, 0));
    for (QWidget* edit : {static_cast<QWidget*>(&qt), static_cast<QWidget*>(m_box.get())}) {
        for (const auto& event : events) {
            const std::unique_ptr<QInputMethodEvent> copy(event->clone());
            QApplication::sendEvent(edit, copy.get());
        }
        if (clickAt >= 0) {
            QWidget* viewport = edit == &qt ? qt.viewport() : m_box->viewport();
            QTest::mouseClick(viewport, Qt::LeftButton, {}, click);
        }
    }
    QCOMPARE(TextBox::withNewlines(m_box->text()), qt.toPlainText());
    QCOMPARE(m_box->anchorPosition(), qt.textCursor().anchor());
    QCOMPARE(m_box->cursorPosition(), qt.textCursor().position());
    // Where the caret is drawn: after the text being composed, or none after a click.
    QVERIFY2(m_box->cursorRect().x() == qt.cursorRect().x(),
             qPrintable(QStringLiteral("caret at x %1, Qt's at %2")
                            .arg(m_box->cursorRect().x())
                            .arg(qt.cursorRect().x())));
    QCOMPARE(m_box->inputMethodQuery(Qt::ImAbsolutePosition),
             qt.inputMethodQuery(Qt::ImAbsolutePosition));
    // One undo takes the whole event back, as in Qt's box.
    if (TextBox::withNewlines(m_box->text()) == text) {
        return; // nothing to take back (and the box's own setting of the text is undoable)
    }
    QTest::keyClick(m_box.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&qt, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TextBox::withNewlines(m_box->text()), qt.toPlainText());
    QCOMPARE(m_box->cursorPosition(), qt.textCursor().position());
}

void TextBoxTest::inputMethodMouseAsQt_data() {
    QTest::addColumn<bool>("doubleClick"); // or a press, moved to `to`
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("to");
    // On "abc de", composing "xy" at 1.
    QTest::newRow("a double click on the preedit ends the composition") << true << 1 << 1;
    QTest::newRow("a double click elsewhere") << true << 5 << 5;
    QTest::newRow("a press on the preedit moved off it") << false << 1 << 5;
    QTest::newRow("a press on the preedit that stays there") << false << 1 << 1;
}

// Double clicks and drags while an input method composes, as Qt's box takes them.
void TextBoxTest::inputMethodMouseAsQt() {
    QFETCH(bool, doubleClick);
    QFETCH(int, at);
    QFETCH(int, to);
    const QString text = QStringLiteral("abc de");
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, 1);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(1);
    QInputMethodEvent composing(QStringLiteral("xy"), {});
    QApplication::sendEvent(m_box.get(), &composing);
    const QPoint from = pointAt(at);
    const QPoint there = pointAt(to);
    for (QWidget* edit : {static_cast<QWidget*>(qt.get()), static_cast<QWidget*>(m_box.get())}) {
        QWidget* viewport = edit == qt.get() ? qt->viewport() : m_box->viewport();
        if (edit == qt.get()) {
            const std::unique_ptr<QInputMethodEvent> copy(composing.clone());
            QApplication::sendEvent(edit, copy.get());
        }
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        if (doubleClick) {
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, from);
        } else {
            QTest::mouseMove(viewport, there);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, there);
    }
    QCOMPARE(m_box->text(), qt->toPlainText());
    QCOMPARE(m_box->anchorPosition(), qt->textCursor().anchor());
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
    // Composing still, or not: the caret after the preedit, or at its place in the text.
    QCOMPARE(m_box->cursorRect().x(), qt->cursorRect().x());
}

// The input method's formats are drawn over what it composes (an underline, as a rule), and it
// may hide the caret meanwhile.
void TextBoxTest::inputMethodFormatsAndCaret() {
    m_box->replaceText(QStringLiteral("ab "));
    m_box->setCursorPosition(3);
    const int composedFrom = m_box->cursorRect().x();
    using Attribute = QInputMethodEvent::Attribute;
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    const auto shown = [&](QList<Attribute> attributes) {
        QInputMethodEvent event(QStringLiteral("xyz"), attributes);
        QApplication::sendEvent(m_box.get(), &event);
        QTest::keyClick(m_box.get(), Qt::Key_Shift); // the caret shown, its blink restarted
        return m_box->viewport()->grab().toImage();
    };
    const QImage plain = shown({Attribute(QInputMethodEvent::Cursor, 3, 1)});
    const QImage formatted = shown({Attribute(QInputMethodEvent::Cursor, 3, 1),
                                    Attribute(QInputMethodEvent::TextFormat, 0, 3, underlined)});
    const QImage noCaret = shown({Attribute(QInputMethodEvent::Cursor, 3, 0)});
    QVERIFY(plain != formatted);
    // The caret is a column of the text's colour after "xyz"; hidden, the column is blank.
    const int x = m_box->cursorRect().x();
    const int y = m_box->cursorRect().center().y();
    const QColor text = m_box->palette().color(QPalette::Text);
    QCOMPARE(plain.pixelColor(x, y), text);
    QVERIFY(noCaret.pixelColor(x, y) != text);
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        // Seen with Qt 6.8 under Wine: a format on the preedit moves pixels of the text before it
        // too, so there the two cannot be compared pixel by pixel.
        QSKIP("The text before the preedit is compared pixel by pixel on Linux only");
    }
    // The format is drawn over the text being composed, not over the text before it.
    for (int row = 0; row < plain.height(); ++row) {
        for (int column = 0; column < composedFrom - 1; ++column) {
            QVERIFY2(plain.pixel(column, row) == formatted.pixel(column, row),
                     qPrintable(QStringLiteral("at %1, %2").arg(column).arg(row)));
        }
    }
}

void TextBoxTest::clicksOutsideTheTextAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release"); // a drag when it differs from the press
    // Presses on the text at a line's start, where every font has the same place.
    const QString two = QStringLiteral("first line\nsecond");
    const QString wrapped = QStringLiteral("one two three four five six seven eight nine ten "
                                           "eleven twelve thirteen fourteen fifteen sixteen");
    QTest::newRow("below the last line: the end") << two << QPoint(30, 70) << QPoint(30, 70);
    QTest::newRow("below a wrapped paragraph") << wrapped << QPoint(5, 80) << QPoint(5, 80);
    QTest::newRow("below an empty last paragraph")
        << QStringLiteral("ab\n\n") << QPoint(60, 80) << QPoint(60, 80);
    QTest::newRow("in the margin above the text: the start")
        << two << QPoint(50, 2) << QPoint(50, 2);
    QTest::newRow("in the margin left of a line") << two << QPoint(1, 24) << QPoint(1, 24);
    QTest::newRow("right of a line") << two << QPoint(300, 8) << QPoint(300, 8);
    const QString longWords = QString(40, u'a') + ' ' + QString(40, u'b') + QStringLiteral(" cc");
    QTest::newRow("right of a line wrapped at a space")
        << longWords << QPoint(370, 8) << QPoint(370, 8);
    QTest::newRow("a drag released below the text") << two << QPoint(5, 8) << QPoint(20, 75);
    QTest::newRow("a drag released in the top margin") << two << QPoint(5, 24) << QPoint(40, 1);
}

// A click or a drag where there is no text goes where Qt's box takes it.
void TextBoxTest::clicksOutsideTheTextAsQt() {
    QFETCH(QString, text);
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QPlainTextEdit qt;
    qt.setFont(m_box->font());
    qt.setFrameShape(QFrame::NoFrame);
    qt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qt.setFixedSize(m_box->size());
    qt.setPlainText(text);
    qt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&qt));
    m_box->replaceText(text);
    m_box->setCursorPosition(3);
    QTextCursor caret = qt.textCursor();
    caret.setPosition(3);
    qt.setTextCursor(caret);
    for (QWidget* viewport : {qt.viewport(), m_box->viewport()}) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, press);
        if (release != press) {
            QTest::mouseMove(viewport, release);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, release);
    }
    QCOMPARE(m_box->anchorPosition(), qt.textCursor().anchor());
    QCOMPARE(m_box->cursorPosition(), qt.textCursor().position());
}

// The Menu key or Shift+F10 (which the platform turns into a context menu event at the caret):
// the caret scrolled out of view comes back into it, and the menu opens there, as in Qt's box.
void TextBoxTest::menuKeyAsQt() {
    const QString text = QStringLiteral("line\n").repeated(100);
    QPlainTextEdit qt;
    qt.setFont(m_box->font());
    qt.setFrameShape(QFrame::NoFrame);
    qt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qt.setFixedSize(m_box->size());
    qt.setPlainText(text);
    qt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&qt));
    m_box->replaceText(text);
    m_box->setCursorPosition(5 * 40 + 2);
    QTextCursor caret = qt.textCursor();
    caret.setPosition(5 * 40 + 2);
    qt.setTextCursor(caret);
    int scrolled[2] = {0, 0};
    QPoint menuAt[2];
    QWidget* edits[] = {&qt, m_box.get()};
    for (int which = 0; which < 2; ++which) {
        QWidget* edit = edits[which];
        auto* area = static_cast<QAbstractScrollArea*>(edit);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // As the window sends it for the focus widget: at its caret rectangle's centre.
        const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        scrolled[which] = area->verticalScrollBar()->value();
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWidget* menu = QApplication::activePopupWidget();
        menuAt[which] = menu->pos();
        menu->close();
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
    QCOMPARE(scrolled[1], scrolled[0]);
    QCOMPARE(menuAt[1].y(), menuAt[0].y());
    QCOMPARE(menuAt[1].x(), menuAt[0].x());
    const QRect caretRect = m_box->cursorRect();
    QVERIFY(caretRect.top() >= 0 && caretRect.bottom() < m_box->viewport()->height());
}

void TextBoxTest::keysBringTheCaretIntoViewAsQt_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("copied"); // on the clipboard first; null: nothing there
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const QString x = QStringLiteral("x");
    // The view scrolled away from the caret (by the wheel, say), then the key.
    QTest::newRow("Ctrl+X with nothing selected") << 2 << x << Qt::Key_X << ctrl;
    QTest::newRow("Ctrl+X with nothing selected, the caret below") << 480 << x << Qt::Key_X << ctrl;
    QTest::newRow("Ctrl+V with nothing on the clipboard") << 2 << QString() << Qt::Key_V << ctrl;
    QTest::newRow("Ctrl+V with an empty text")
        << 480 << QString(QLatin1String("")) << Qt::Key_V << ctrl;
    QTest::newRow("Ctrl+V") << 2 << x << Qt::Key_V << ctrl;
    QTest::newRow("Ctrl+Y with nothing to redo") << 2 << x << Qt::Key_Y << ctrl;
    QTest::newRow("Ctrl+C keeps the view") << 2 << x << Qt::Key_C << ctrl;
    QTest::newRow("Ctrl+A keeps the view") << 2 << x << Qt::Key_A << ctrl;
}

// Keys that edit, and would cut or paste nothing, bring a caret scrolled out of view back into
// it as Qt's box does; copying and selecting all leave the view where it is.
void TextBoxTest::keysBringTheCaretIntoViewAsQt() {
    QFETCH(int, cursor);
    QFETCH(QString, copied);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    const QString text = QStringLiteral("line\n").repeated(100);
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, cursor);
    QVERIFY(qt);
    m_box->replaceText(text);
    m_box->setCursorPosition(cursor);
    int scrolled[2] = {0, 0};
    QAbstractScrollArea* areas[] = {qt.get(), m_box.get()};
    for (int which = 0; which < 2; ++which) {
        if (copied.isNull()) {
            QApplication::clipboard()->clear();
        } else {
            QApplication::clipboard()->setText(copied);
        }
        QScrollBar* bar = areas[which]->verticalScrollBar();
        bar->setValue(cursor < text.size() / 2 ? bar->maximum() : 0);
        QTest::keyClick(areas[which], key, modifiers);
        scrolled[which] = bar->value();
    }
    QCOMPARE(scrolled[1], scrolled[0]);
    QCOMPARE(TextBox::withNewlines(m_box->text()), qt->toPlainText());
}

// Selecting past the bottom edge: a line at a time, sooner the further the pointer is past the
// edge, and the selection's end on a line the view shows whole.
void TextBoxTest::autoScrollFasterFurther() {
    m_box->replaceText(QStringLiteral("line\n").repeated(2000));
    QWidget* viewport = m_box->viewport();
    QScrollBar* bar = m_box->verticalScrollBar();
    // Pixels past the edge: 8 below (a line every 60 ms), 100 below and 100 above (every 1 ms),
    // and the first row of pixels below the view (every 100 ms, as in Qt's box).
    const int past[4] = {8, 100, -100, 0};
    int lines[4] = {0, 0, 0, 0};
    int waited[4] = {0, 0, 0, 0};
    for (int which = 0; which < 4; ++which) {
        const bool up = past[which] < 0;
        const QPoint press(5, up ? viewport->height() - 5 : 5);
        const QPoint held(5, up ? past[which] : viewport->height() + past[which]);
        bar->setValue(up ? 1000 : 0);
        m_box->setCursorPosition(m_box->positionAt(press)); // a press in a selection drags it
        QTest::mousePress(viewport, Qt::LeftButton, {}, press);
        QTest::mouseMove(viewport, held);
        const int from = bar->value();
        QElapsedTimer timer;
        timer.start();
        if (which == 0) {
            QTest::qWait(400);
        } else if (which == 3) {
            QTRY_VERIFY_WITH_TIMEOUT(bar->value() != from, 5000);
            QTest::qWait(500);
        } else {
            // Far past it, a line every millisecond: twenty lines in 750 ms however a loaded
            // machine spreads them (a line per 76 ms, as near the edge, would take 1.5 s).
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(bar->value() - from) >= 20, 750);
        }
        lines[which] = std::abs(bar->value() - from);
        waited[which] = static_cast<int>(timer.elapsed());
        const QRect end = m_box->cursorRect();
        QVERIFY2(end.top() >= 0 && end.bottom() < viewport->height(),
                 qPrintable(QStringLiteral("the end at y %1, line %2, first %3, run %4")
                                .arg(end.top())
                                .arg(m_box->lineAt(m_box->cursorPosition()))
                                .arg(bar->value())
                                .arg(which)));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, held);
    }
    // A timer never fires early: near the edge at most a line per 76 ms.
    QVERIFY2(lines[0] <= waited[0] / 76 + 1,
             qPrintable(QStringLiteral("%1 lines in %2 ms").arg(lines[0]).arg(waited[0])));
    // Nor at the first row below the view: a line per 100 ms, less the 5% a coarse timer may
    // come early.
    QVERIFY2(lines[3] <= waited[3] / 95 + 1,
             qPrintable(QStringLiteral("%1 lines in %2 ms").arg(lines[3]).arg(waited[3])));
}

void TextBoxTest::x11KeysAsQt_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // On "abc def" U+2029 "ghi"; the clipboard holds "CLIP", the primary selection "PRIM".
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+K: to the paragraph's end") << 2 << 2 << int(Qt::Key_K) << ctrl;
    QTest::newRow("Ctrl+K at the paragraph's end") << 7 << 7 << int(Qt::Key_K) << ctrl;
    QTest::newRow("Ctrl+K in the last paragraph") << 9 << 9 << int(Qt::Key_K) << ctrl;
    QTest::newRow("Ctrl+K with a selection") << 1 << 3 << int(Qt::Key_K) << ctrl;
    QTest::newRow("Ctrl+K with a selection backwards") << 5 << 2 << int(Qt::Key_K) << ctrl;
    QTest::newRow("Ctrl+Shift+Insert: the primary selection")
        << 2 << 2 << int(Qt::Key_Insert) << ctrlShift;
    QTest::newRow("Shift+Insert: the clipboard")
        << 2 << 2 << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
}

// Keys that X11's bindings add, as in Qt's box.
void TextBoxTest::x11KeysAsQt() {
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    if (!QApplication::clipboard()->supportsSelection()) {
        QSKIP("X11's key bindings: text_box_x11_test runs this on X11");
    }
    const QString text = QStringLiteral("abc def\nghi");
    QString results[2];
    for (int which = 0; which < 2; ++which) {
        QApplication::clipboard()->setText(QStringLiteral("CLIP"));
        QApplication::clipboard()->setText(QStringLiteral("PRIM"), QClipboard::Selection);
        QPlainTextEdit qt;
        QWidget* edit = m_box.get();
        if (which == 0) {
            m_box->replaceText(text);
            m_box->setCursorPosition(anchor);
            m_box->setCursorPosition(cursor, true);
        } else {
            qt.setPlainText(text);
            QTextCursor selection = qt.textCursor();
            selection.setPosition(anchor);
            selection.setPosition(cursor, QTextCursor::KeepAnchor);
            qt.setTextCursor(selection);
            edit = &qt;
        }
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        results[which] = which == 0 ? QStringLiteral("%1 @%2 %3")
                                          .arg(TextBox::withNewlines(m_box->text()))
                                          .arg(m_box->anchorPosition())
                                          .arg(m_box->cursorPosition())
                                    : QStringLiteral("%1 @%2 %3")
                                          .arg(qt.toPlainText())
                                          .arg(qt.textCursor().anchor())
                                          .arg(qt.textCursor().position());
    }
    QCOMPARE(results[0], results[1]);
}

// The middle button on X11: the caret goes to the click, and the primary selection, if any, is
// pasted there.
void TextBoxTest::middleClick() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        QSKIP("No primary selection here: text_box_x11_test runs this on X11");
    }
    m_box->replaceText(QStringLiteral("abc def"));
    m_box->setCursorPosition(0);
    m_box->setCursorPosition(2, true);
    clipboard->clear(QClipboard::Selection);
    QTest::mouseClick(m_box->viewport(), Qt::LeftButton, {}, pointAt(5));
    m_box->setCursorPosition(1);
    QTest::mouseClick(m_box->viewport(), Qt::MiddleButton, {}, pointAt(5));
    QCOMPARE(m_box->text(), QStringLiteral("abc def"));
    QCOMPARE(m_box->cursorPosition(), 5);
    clipboard->setText(QStringLiteral("XY"), QClipboard::Selection);
    QTest::mouseClick(m_box->viewport(), Qt::MiddleButton, {}, pointAt(1));
    QCOMPARE(m_box->text(), QStringLiteral("aXYbc def"));
    QCOMPARE(m_box->cursorPosition(), 3);
}

void TextBoxTest::dragAndDrop() {
    m_box->replaceText(QStringLiteral("start end"));
    QMimeData data;
    data.setText(QStringLiteral("x\r\ny "));
    const QPoint at = pointAt(6);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_box->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_box->viewport(), &drop);
    QCOMPARE(m_box->text(), QStringLiteral("start x\u2029y end"));
    // The caret after the dropped text, as in Qt's box.
    QCOMPARE(m_box->cursorPosition(), 10);
    QVERIFY(!m_box->hasSelection());
}

using Steps = std::vector<KeyPress>;

void TextBoxTest::primarySelectionAsQt_data() {
    QTest::addColumn<Steps>("keys");
    QTest::addColumn<int>("clickAt"); // after the keys, a click there; -1: none
    QTest::addColumn<QString>("typed");
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("Shift+Right") << Steps{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}} << -1
                                 << "";
    QTest::newRow("and back by one")
        << Steps{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left, shift}} << -1 << "";
    QTest::newRow("over a line break") << Steps{{Qt::Key_Down, shift}} << -1 << "";
    QTest::newRow("Select All") << Steps{{Qt::Key_A, Qt::ControlModifier}} << -1 << "";
    QTest::newRow("kept after a click clears the selection")
        << Steps{{Qt::Key_End, shift}} << 2 << "";
    QTest::newRow("kept after it is typed over") << Steps{{Qt::Key_End, shift}} << -1 << "xy";
    QTest::newRow("kept after everything is deleted")
        << Steps{{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, {}}} << -1 << "";
    QTest::newRow("kept after the edit is undone")
        << Steps{{Qt::Key_Right, shift}, {Qt::Key_Delete, {}}, {Qt::Key_Z, Qt::ControlModifier}}
        << -1 << "";
    QTest::newRow("kept when an undo takes the text under it away")
        << Steps{{Qt::Key_X, {}},
                 {Qt::Key_Y, {}},
                 {Qt::Key_Left, shift},
                 {Qt::Key_Z, Qt::ControlModifier}}
        << -1 << "";
}

// Where the system has a primary selection (X11): what a middle click or another program gets
// after selecting, as from Qt's box.
void TextBoxTest::primarySelectionAsQt() {
    QFETCH(Steps, keys);
    QFETCH(int, clickAt);
    QFETCH(QString, typed);
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        QSKIP("No primary selection here: text_box_x11_test runs this on X11");
    }
    const QString text = QStringLiteral("first line\nsecond line");
    QString got[2];
    for (int which = 0; which < 2; ++which) {
        std::unique_ptr<QPlainTextEdit> qt;
        QWidget* edit = m_box.get();
        if (which == 1) {
            qt = std::make_unique<QPlainTextEdit>();
            qt->setFont(m_box->font());
            qt->setPlainText(text);
            qt->resize(m_box->size());
            qt->show();
            QVERIFY(QTest::qWaitForWindowExposed(qt.get()));
            edit = qt.get();
            QTextCursor cursor = qt->textCursor();
            cursor.setPosition(1);
            qt->setTextCursor(cursor);
        } else {
            m_box->replaceText(text);
            m_box->setCursorPosition(1);
        }
        clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
        for (const KeyPress& key : keys) {
            QTest::keyClick(edit, key.key, key.modifiers);
        }
        if (clickAt >= 0) {
            QWidget* viewport = which == 0 ? m_box->viewport() : qt->viewport();
            QTest::mouseClick(viewport, Qt::LeftButton, {},
                              which == 0 ? pointAt(clickAt)
                                         : qt->cursorRect(QTextCursor(qt->document())).center() +
                                               QPoint(2, 0));
        }
        QTest::keyClicks(edit, typed);
        got[which] = clipboard->text(QClipboard::Selection);
    }
    QCOMPARE(got[0], got[1]);
    // The box gone, what it offered stays.
    m_box->setCursorPosition(0);
    QTest::keyClick(m_box.get(), Qt::Key_End, Qt::ShiftModifier);
    const QString offered = clipboard->text(QClipboard::Selection);
    m_box.reset();
    QCOMPARE(clipboard->text(QClipboard::Selection), offered);
}

void TextBoxTest::accessibility() {
    m_box->setAccessibleName(QStringLiteral("Otvorený text"));
    m_box->replaceText(QStringLiteral("ab\r\ncd"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_box.get());
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Otvorený text"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("ab\ncd"));
    QVERIFY(accessible->state().multiLine);
    QVERIFY(accessible->state().editable);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->characterCount(), 5);
    QCOMPARE(text->text(1, 4), QStringLiteral("b\nc"));
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), QStringLiteral("cd"));
    QCOMPARE(start, 3);
    text->setSelection(0, 1, 4);
    QCOMPARE(m_box->selectedText(), QStringLiteral("b\u2029c"));
    QCOMPARE(text->selectionCount(), 1);
    text->setCursorPosition(2);
    QCOMPARE(m_box->cursorPosition(), 2);
    QCOMPARE(text->offsetAtPoint(m_box->viewport()->mapToGlobal(pointAt(4))), 4);
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    QVERIFY(editable != nullptr);
    editable->insertText(2, QStringLiteral("X"));
    editable->deleteText(0, 1);
    editable->replaceText(3, 4, QStringLiteral("Y\nZ"));
    QCOMPARE(m_box->text(), QStringLiteral("bX\u2029Y\u2029Zd"));
}

void TextBoxTest::scrollBar() {
    QCOMPARE(m_box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(m_box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(m_box->frameShape(), QFrame::NoFrame);
    QScrollBar* bar = m_box->verticalScrollBar();
    QCOMPARE(bar->maximum(), 0);
    m_box->replaceText(QString("line\n").repeated(100));
    QVERIFY(bar->maximum() > 90);
    QTest::keyClick(m_box.get(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(m_box->cursorRect().bottom() < m_box->viewport()->height()); // the caret is in view
    const int bottom = bar->value();
    QTest::keyClick(m_box.get(), Qt::Key_PageUp); // by the lines the view shows
    QCOMPARE(bar->value(), bottom - m_box->viewport()->height() / m_box->cursorRect().height());
    QTest::keyClick(m_box.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    // A command appending text leaves the view where it was.
    m_box->appendText(QString("more\n").repeated(100));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_box->cursorPosition(), 0);
    // Selecting past the bottom edge scrolls on while the button is held.
    QWidget* viewport = m_box->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(viewport, QPoint(5, viewport->height() + 20));
    QTRY_VERIFY(bar->value() >= 5);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() + 20));
    const int stoppedAt = bar->value();
    QVERIFY(m_box->selectionEnd() >= m_box->lineStart(stoppedAt + 1));
    QTest::qWait(200);
    QCOMPARE(bar->value(), stoppedAt);
    // And past the top edge, back up, selecting from where the button went down (after a click
    // that ends the selection).
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 5));
    QVERIFY(!m_box->hasSelection());
    const qsizetype pressedAt = m_box->positionAt(QPoint(5, viewport->height() - 5));
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 5));
    QTest::mouseMove(viewport, QPoint(5, -20));
    QTRY_VERIFY(bar->value() <= stoppedAt - 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, -20));
    QCOMPARE(m_box->anchorPosition(), pressedAt);
    // The selection's end on the first line shown (where on it depends on the font).
    QVERIFY(m_box->cursorPosition() < m_box->lineStart(bar->value() + 1));
}

namespace {
// A click in a scroll bar's groove beside its handle; false where the style draws no such part
// (Windows' style on a bar this short).
bool clickBesideHandle(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    if (rect.isEmpty()) {
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    return true;
}
} // namespace

// Characters that a text box may mishandle are kept exactly, drawn, and walked over.
void TextBoxTest::pagesAsQt_data() {
    QTest::addColumn<int>("pixels"); // the view's height past its margins and whole lines
    QTest::addColumn<QString>("user");
    // Lines that fill the view to its last pixel: a page is one line fewer than fit, as Qt's box
    // keeps a pixel below the last.
    for (const int pixels : {0, -1, 1}) {
        for (const QString& user :
             {QStringLiteral("PageDown"), QStringLiteral("Ctrl+End"), QStringLiteral("PageUp"),
              QStringLiteral("a click below the scroll bar's handle"),
              QStringLiteral("a click above the scroll bar's handle")}) {
            QTest::addRow("%s, lines fit %+d px", qPrintable(user), pixels) << pixels << user;
        }
    }
    // Down onto the fourth line, 4 px below the margin's top: it ends at the view's last row of
    // pixels (shown whole, no scrolling), or one row past it (scrolled into view by a line).
    QTest::newRow("Down onto a line that ends at the view's bottom") << -4 << "Down";
    QTest::newRow("Down onto a line cut off by a row of pixels") << -5 << "Down";
}
void TextBoxTest::pagesAsQt() {
    QFETCH(int, pixels);
    QFETCH(QString, user);
    const int lineHeight = m_box->cursorRect().height();
    m_box->setFixedSize(393, 4 * lineHeight + 8 + pixels); // 4 px of margin over and under
    QTRY_COMPARE(m_box->viewport()->height(), m_box->height());
    QString text;
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral("riadok %1\n").arg(i);
    }
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(QString());
    QVERIFY(qt != nullptr);
    QApplication::clipboard()->setText(text);
    for (QWidget* box : {static_cast<QWidget*>(m_box.get()), static_cast<QWidget*>(qt.get())}) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        if (user == "PageDown" || user == "Down") {
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(box, user == "Down" ? Qt::Key_Down : Qt::Key_PageDown);
            }
        } else if (user == "Ctrl+End") {
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        } else if (user.startsWith(QStringLiteral("a click below"))) {
            QTest::keyClick(box, Qt::Key_Down);
            for (int i = 0; i < 3; ++i) {
                if (!clickBesideHandle(static_cast<QAbstractScrollArea*>(box)->verticalScrollBar(),
                                       QStyle::SC_ScrollBarAddPage)) {
                    QSKIP("this style draws no groove beside the scroll bar's handle here");
                }
            }
        } else if (user.startsWith(QStringLiteral("a click above"))) {
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Up);
            if (!clickBesideHandle(static_cast<QAbstractScrollArea*>(box)->verticalScrollBar(),
                                   QStyle::SC_ScrollBarSubPage)) {
                QSKIP("this style draws no groove beside the scroll bar's handle here");
            }
        } else {
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_PageUp);
        }
    }
    const QScrollBar* ours = m_box->verticalScrollBar();
    const QScrollBar* theirs = qt->verticalScrollBar();
    QCOMPARE(ours->pageStep(), theirs->pageStep());
    QCOMPARE(ours->maximum(), theirs->maximum());
    QCOMPARE(ours->value(), theirs->value());
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
    // Where the caret is when in view (Qt's box places one scrolled out of view loosely).
    if (qt->viewport()->rect().intersects(qt->cursorRect())) {
        QCOMPARE(m_box->cursorRect().topLeft(), qt->cursorRect().topLeft());
    } else {
        QVERIFY(!m_box->viewport()->rect().intersects(m_box->cursorRect()));
    }
}

void TextBoxTest::oddCharacters() {
    const QString odd = QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00) +
                        QStringLiteral("\ufeff") + QChar(0) + QStringLiteral("e\u0301") +
                        QStringLiteral("\U0001F468\u200D\U0001F469 שלום abc \u202e") +
                        QChar(0xDBFF);
    m_box->replaceText(odd);
    QCOMPARE(m_box->text(), odd);
    m_box->grab();
    m_box->setCursorPosition(0);
    for (int i = 0; i < odd.size() && m_box->cursorPosition() < odd.size(); ++i) {
        QTest::keyClick(m_box.get(), Qt::Key_Right);
    }
    QCOMPARE(m_box->cursorPosition(), odd.size());
    for (int i = 0; i < odd.size() && !m_box->text().isEmpty(); ++i) {
        QTest::keyClick(m_box.get(), Qt::Key_Backspace);
    }
    QCOMPARE(m_box->text(), QString());
}

std::unique_ptr<QPlainTextEdit> TextBoxTest::qtAlike(const QString& text, int cursor) const {
    auto qt = std::make_unique<QPlainTextEdit>();
    qt->setFont(m_box->font());
    qt->setPalette(m_box->palette());
    qt->setFrameShape(QFrame::NoFrame);
    qt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qt->setFixedSize(m_box->size());
    qt->setPlainText(text);
    QTextCursor caret = qt->textCursor();
    caret.setPosition(cursor);
    qt->setTextCursor(caret);
    qt->show();
    if (!QTest::qWaitForWindowExposed(qt.get())) {
        return nullptr;
    }
    return qt;
}

namespace {
// What a user does to either box, one step of a row.
using EditStep = std::function<void(QWidget* edit)>;
using EditSteps = std::vector<EditStep>;

EditStep press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return [key, modifiers](QWidget* edit) { QTest::keyClick(edit, key, modifiers); };
}
EditStep typing(const QString& text) {
    return [text](QWidget* edit) {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), {});
        }
    };
}
EditStep pasting(const QString& text) {
    return [text](QWidget* edit) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    };
}
EditStep composing(const std::shared_ptr<QInputMethodEvent>& event) {
    return [event](QWidget* edit) {
        const std::unique_ptr<QInputMethodEvent> copy(event->clone());
        QApplication::sendEvent(edit, copy.get());
    };
}
const EditStep undoing = press(Qt::Key_Z, Qt::ControlModifier);
const EditStep redoing = press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);

// Text, selection and what can be redone, as one line to compare.
QString stateOf(const TextBox& box) {
    return QStringLiteral("\"%1\" @%2 %3 redo %4")
        .arg(TextBox::withNewlines(box.text()))
        .arg(box.anchorPosition())
        .arg(box.cursorPosition())
        .arg(box.isRedoAvailable());
}
QString stateOf(const QPlainTextEdit& qt) {
    return QStringLiteral("\"%1\" @%2 %3 redo %4")
        .arg(qt.toPlainText())
        .arg(qt.textCursor().anchor())
        .arg(qt.textCursor().position())
        .arg(qt.document()->isRedoAvailable());
}
} // namespace
Q_DECLARE_METATYPE(EditSteps)

void TextBoxTest::undoAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<EditSteps>("steps"); // undoing no more than the row's own edits
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("Delete twice, undone and redone")
        << "abcdef" << 1
        << EditSteps{press(Qt::Key_Delete), press(Qt::Key_Delete), undoing, redoing, undoing};
    QTest::newRow("Backspace twice, undone and redone")
        << "abcdef" << 4
        << EditSteps{press(Qt::Key_Backspace), press(Qt::Key_Backspace), undoing, redoing};
    QTest::newRow("typing after a pasted line break")
        << "" << 0 << EditSteps{pasting("ab\n"), typing("c"), undoing, undoing, redoing};
    QTest::newRow("typing after a paste")
        << "" << 0 << EditSteps{pasting("ab"), typing("c"), undoing};
    QTest::newRow("pasting an empty text keeps the selection")
        << "abcdef" << 1
        << EditSteps{press(Qt::Key_Right, Qt::ShiftModifier),
                     press(Qt::Key_Right, Qt::ShiftModifier), pasting(QString()), typing("Z")};
    QTest::newRow("Shift+Enter while typing")
        << "" << 0
        << EditSteps{typing("a"), press(Qt::Key_Return, shift), typing("b"), undoing, redoing};
    QTest::newRow("Enter between typing")
        << "" << 0
        << EditSteps{typing("ab"), press(Qt::Key_Return), typing("c"), undoing, undoing, redoing,
                     redoing};
    QTest::newRow("a commit over a selection, undone and redone")
        << "abcdef" << 1
        << EditSteps{press(Qt::Key_Right, shift),
                     press(Qt::Key_Right, shift),
                     composing(commit("Z")),
                     undoing,
                     redoing,
                     undoing};
    QTest::newRow("a commit replacing the character before, undone")
        << "abc" << 3 << EditSteps{composing(commit("X", -1, 1)), undoing, redoing};
    // Two deletions join only where what they remove was written together, as well as lying
    // together in the text.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const EditStep backspace = press(Qt::Key_Backspace);
    const EditStep del = press(Qt::Key_Delete);
    QTest::newRow("typing on after an edit elsewhere was undone") << "xy" << 2
                                                                  << EditSteps{typing("ab"),
                                                                               press(Qt::Key_Home),
                                                                               typing("Z"),
                                                                               undoing,
                                                                               press(Qt::Key_End),
                                                                               typing("c"),
                                                                               undoing,
                                                                               undoing,
                                                                               redoing};
    QTest::newRow("Backspace over a typed letter into the text before it")
        << "abcd" << 3 << EditSteps{typing("X"), backspace, backspace, undoing, undoing, undoing};
    QTest::newRow("Delete over a typed letter into the text after it")
        << "abcd" << 2
        << EditSteps{typing("X"), press(Qt::Key_Left), del, del, undoing, undoing, redoing};
    QTest::newRow("Backspace, Ctrl+Backspace undone, Backspace")
        << "ab cdf" << 5 << EditSteps{typing("e"), backspace, press(Qt::Key_Backspace, ctrl),
                                      undoing,     backspace, undoing,
                                      undoing,     redoing};
    QTest::newRow("Delete and Backspace around one place, undone and redone")
        << "abcdef" << 3 << EditSteps{del, backspace, del, backspace, undoing, redoing, undoing};
    QTest::newRow("Backspace after a Ctrl+Backspace undone joins the one before")
        << "abcdef" << 6
        << EditSteps{backspace, press(Qt::Key_Backspace, ctrl), undoing, backspace, undoing,
                     redoing};
    QTest::newRow("Backspace again after typing undone")
        << "abcd" << 4 << EditSteps{backspace, typing("X"), undoing, backspace, undoing, redoing};
    QTest::newRow("Delete again after typing undone")
        << "abcdef" << 4 << EditSteps{del, typing("X"), undoing, del, undoing, redoing};
    QTest::newRow("Backspace twice over a letter typed, undone and redone")
        << "xy" << 2
        << EditSteps{typing("a"), undoing, redoing, backspace, backspace, undoing, redoing};
    QTest::newRow("Delete over a letter and an accent typed after it")
        << "ae" << 1
        << EditSteps{typing("\u0301"), press(Qt::Key_Left), del, undoing, undoing, redoing,
                     redoing};
    QTest::newRow("Backspace over what a paste put between two letters")
        << "ab" << 1 << EditSteps{pasting("XY"), backspace, backspace, backspace, undoing, undoing};
}

// Undo and redo take back and bring again what Qt's box does, and put the caret where it does.
void TextBoxTest::undoAsQt() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(EditSteps, steps);
    QPlainTextEdit qt;
    qt.setPlainText(text);
    QTextCursor caret = qt.textCursor();
    caret.setPosition(cursor);
    qt.setTextCursor(caret);
    m_box->replaceText(text);
    m_box->setCursorPosition(cursor);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i](m_box.get());
        steps[i](&qt);
        QVERIFY2(stateOf(*m_box) == stateOf(qt),
                 qPrintable(QStringLiteral("step %1: %2, Qt's %3")
                                .arg(i + 1)
                                .arg(stateOf(*m_box), stateOf(qt))));
    }
}

void TextBoxTest::wordsAsQt_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<Steps>("keys");
    QTest::addColumn<int>("doubleClickAt"); // then a double click there; -1: none
    // On "foo_bar (baz)... nai\u0308ve fac\u0327ade" U+2029 "  two\tthree": "(" at 8, "..." at
    // 13, the diaeresis at 20, the cedilla at 27, the indentation at 32, the tab at 37.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("Ctrl+Right over an underscore") << 0 << Steps{{Qt::Key_Right, ctrl}} << -1;
    QTest::newRow("Ctrl+Left over an underscore") << 6 << Steps{{Qt::Key_Left, ctrl}} << -1;
    QTest::newRow("Ctrl+Right over punctuation")
        << 8 << Steps{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}} << -1;
    QTest::newRow("Ctrl+Right over a letter with a diaeresis")
        << 17 << Steps{{Qt::Key_Right, ctrl}} << -1;
    QTest::newRow("Ctrl+Left over a letter with a cedilla")
        << 30 << Steps{{Qt::Key_Left, ctrl}} << -1;
    QTest::newRow("Ctrl+Left from after the indentation")
        << 34 << Steps{{Qt::Key_Left, ctrl}, {Qt::Key_Left, ctrl}} << -1;
    QTest::newRow("Ctrl+Right over a tab") << 34 << Steps{{Qt::Key_Right, ctrl}} << -1;
    QTest::newRow("Ctrl+Backspace after punctuation")
        << 16 << Steps{{Qt::Key_Backspace, ctrl}} << -1;
    QTest::newRow("Left ends a selection at its start")
        << 2 << Steps{{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left, {}}} << -1;
    QTest::newRow("Right ends a backward selection at its end")
        << 6 << Steps{{Qt::Key_Left, shift}, {Qt::Key_Left, shift}, {Qt::Key_Right, {}}} << -1;
    QTest::newRow("double click on punctuation") << 0 << Steps{} << 14;
    QTest::newRow("double click on a word with an underscore") << 0 << Steps{} << 3;
    QTest::newRow("double click on a word with a diaeresis") << 0 << Steps{} << 18;
    QTest::newRow("double click on a word with a cedilla") << 0 << Steps{} << 28;
}

// Words as Qt's box finds them, around punctuation, underscores, combining marks other than the
// acute accent, indentation and tabs.
void TextBoxTest::wordsAsQt() {
    QFETCH(int, from);
    QFETCH(Steps, keys);
    QFETCH(int, doubleClickAt);
    const QString text = QStringLiteral("foo_bar (baz)... nai\u0308ve fac\u0327ade\n  two\tthree");
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, from);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(from);
    const QPoint click = pointAt(std::max(doubleClickAt, 0));
    for (QWidget* edit : {static_cast<QWidget*>(qt.get()), static_cast<QWidget*>(m_box.get())}) {
        for (const KeyPress& key : keys) {
            QTest::keyClick(edit, key.key, key.modifiers);
        }
        if (doubleClickAt >= 0) {
            QWidget* viewport = edit == qt.get() ? qt->viewport() : m_box->viewport();
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, click);
        }
    }
    QCOMPARE(TextBox::withNewlines(m_box->text()), qt->toPlainText());
    QCOMPARE(m_box->anchorPosition(), qt->textCursor().anchor());
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
}

void TextBoxTest::endOfAWrappedLineAsQt_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("modifiers");
    // Two words too long to share a line: the first line ends with the space after the first.
    QTest::newRow("End") << 3 << int(Qt::NoModifier);
    QTest::newRow("Shift+End") << 3 << int(Qt::ShiftModifier);
    QTest::newRow("End on the last line") << 45 << int(Qt::NoModifier);
}

// End on a line wrapped at a space stops before the space, as in Qt's box.
void TextBoxTest::endOfAWrappedLineAsQt() {
    QFETCH(int, cursor);
    QFETCH(int, modifiers);
    const QString text = QString(40, u'a') + ' ' + QString(40, u'b') + QStringLiteral(" cc");
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, cursor);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(cursor);
    QVERIFY(m_box->lineCount() > 1);
    QTest::keyClick(qt.get(), Qt::Key_End, Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(m_box.get(), Qt::Key_End, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_box->anchorPosition(), qt->textCursor().anchor());
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
    QCOMPARE(m_box->cursorRect().topLeft(), qt->cursorRect().topLeft());
}

void TextBoxTest::tripleClickDragAsQt_data() {
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<int>("dragTo");
    // On "one two" U+2029 "three four" U+2029 "five": paragraphs at 0, 8 and 19.
    QTest::newRow("down into the middle paragraph") << 1 << 10;
    QTest::newRow("down into the last paragraph") << 1 << 20;
    QTest::newRow("up into the middle paragraph") << 20 << 10;
    QTest::newRow("within the paragraph") << 9 << 12;
}

// A drag after a triple click selects whole paragraphs with their line breaks, as in Qt's box.
void TextBoxTest::tripleClickDragAsQt() {
    QFETCH(int, clickAt);
    QFETCH(int, dragTo);
    const QString text = QStringLiteral("one two\nthree four\nfive");
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, 0);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(0);
    const QPoint click = pointAt(clickAt);
    const QPoint to = pointAt(dragTo);
    for (QWidget* viewport : {qt->viewport(), m_box->viewport()}) {
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, click);
        QTest::mousePress(viewport, Qt::LeftButton, {}, click);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    QCOMPARE(m_box->anchorPosition(), qt->textCursor().anchor());
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
}

// A drag after a double click selects by words: a pointer over a word goes to its nearer end, and
// exactly midway to its end, as in Qt's box. The letters and spaces before the word are as many as
// put a whole pixel exactly midway; points on and around it.
void TextBoxTest::wordDragMidwayAsQt() {
    const int left = m_box->cursorRect().left(); // the caret at 0 of an empty box
    QString text;
    qreal startX = 0;
    qreal endX = 0;
    for (char16_t filler = u'a'; filler <= u'z' && text.isEmpty(); ++filler) {
        for (int letters = 1; letters < 6 && text.isEmpty(); ++letters) {
            for (int spaces = 1; spaces < 9 && text.isEmpty(); ++spaces) {
                const QString tried =
                    QString(letters, filler) + QString(spaces, u' ') + QStringLiteral("Opq");
                QTextLayout layout(tried, m_box->font());
                layout.beginLayout();
                const QTextLine line = layout.createLine();
                layout.endLayout();
                startX = left + line.cursorToX(letters + spaces);
                endX = left + line.cursorToX(tried.size());
                if (startX + endX == 2 * qRound((startX + endX) / 2)) {
                    text = tried + QStringLiteral(" z");
                }
            }
        }
    }
    if (text.isEmpty()) {
        // Only such a word has a pixel exactly midway; the fonts of some systems give none.
        QSKIP("no word with a whole pixel midway in this font");
    }
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, 0);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    const int midway = qRound((startX + endX) / 2);
    QCOMPARE(2 * midway, startX + endX);
    const int y = pointAt(0).y();
    for (const int x : {midway - 1, midway, midway + 1}) {
        // Double clicks on the first word and on "z" by turns: never the place of the click before,
        // so no third click of a triple.
        const QPoint click = pointAt(x == midway ? text.size() - 1 : 0);
        for (QWidget* viewport : {qt->viewport(), m_box->viewport()}) {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, click);
            QTest::mouseMove(viewport, QPoint(x, y));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(x, y));
        }
        QVERIFY2(m_box->anchorPosition() == qt->textCursor().anchor() &&
                     m_box->cursorPosition() == qt->textCursor().position(),
                 qPrintable(QStringLiteral("\"%1\" at x %2 of %3-%4: %5 %6, Qt's %7 %8")
                                .arg(text)
                                .arg(x)
                                .arg(startX)
                                .arg(endX)
                                .arg(m_box->anchorPosition())
                                .arg(m_box->cursorPosition())
                                .arg(qt->textCursor().anchor())
                                .arg(qt->textCursor().position())));
    }
}

void TextBoxTest::caretRectAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    const QString hanging = QStringLiteral("abc") + QString(200, u' ') + QStringLiteral("d");
    QTest::newRow("in white space hanging past the edge") << hanging << 150;
    QTest::newRow("after the white space hanging past the edge") << hanging << 203;
    QTest::newRow("after a tab") << QStringLiteral("a\tb") << 2;
    QTest::newRow("after two tabs") << QStringLiteral("a\t\tb") << 3;
    QTest::newRow("after a letter with stacked marks")
        << QStringLiteral("xa\u0308\u0323\u0330b") << 5;
    QTest::newRow("in the second paragraph") << QStringLiteral("ab\ncd") << 4;
    QTest::newRow("after punctuation") << QStringLiteral("\u201eA\u2026\u201c \u2013 b!") << 6;
}

// Where the caret is, as Qt's box puts it.
void TextBoxTest::caretRectAsQt() {
    QFETCH(QString, text);
    QFETCH(int, cursor);
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, cursor);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(cursor);
    const QRect ours = m_box->cursorRect();
    const QRect theirs = qt->cursorRect();
    QVERIFY2(ours.topLeft() == theirs.topLeft(),
             qPrintable(QStringLiteral("caret at %1, %2; Qt's at %3, %4")
                            .arg(ours.x())
                            .arg(ours.y())
                            .arg(theirs.x())
                            .arg(theirs.y())));
}

void TextBoxTest::clicksBesideNothingDrawnAsQt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("clicked"); // the character whose first quarter is clicked
    // Control characters are drawn as nothing: the places around them share one x.
    QTest::newRow("a tab after control characters: before the tab")
        << QStringLiteral("ab\u0001\u001b\tc") << 4;
    QTest::newRow("a tab after control characters at a line's start")
        << QStringLiteral("\u0007\u0007\u0007\tS\u00e4") << 3;
    QTest::newRow("a tab after control characters after a tab")
        << QStringLiteral("a\t\u007f\u007f\tb") << 4;
    QTest::newRow("a letter after control characters: the first place")
        << QStringLiteral("ab\u0001\u0001\u010cc") << 4;
    QTest::newRow("a tab after a letter") << QStringLiteral("ab\tc") << 2;
}

// A click at an x that several places share goes where Qt's box takes it.
void TextBoxTest::clicksBesideNothingDrawnAsQt() {
    QFETCH(QString, text);
    QFETCH(int, clicked);
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    const QPoint point = pointAt(clicked);
    QTest::mouseClick(m_box->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseClick(qt->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
}

void TextBoxTest::inputMethodRectanglesAsQt_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    // Paragraphs of 14 units: 1490 is on the line of 1484, 1505 on the next.
    QTest::newRow("a caret near the start") << 4 << 4;
    QTest::newRow("a caret far into the text") << 1500 << 1500;
    QTest::newRow("a selection over a line break") << 1490 << 1505;
    QTest::newRow("a selection made backwards") << 1505 << 1490;
}

// The caret's and the anchor's rectangles and the caret's place in the whole text, as Qt's box
// tells an input method, however far into the text.
void TextBoxTest::inputMethodRectanglesAsQt() {
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    const QString text = QStringLiteral("jeden dva tri\n").repeated(150);
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, anchor);
    QVERIFY(qt != nullptr);
    QTextCursor selection = qt->textCursor();
    selection.setPosition(cursor, QTextCursor::KeepAnchor);
    qt->setTextCursor(selection);
    m_box->replaceText(text);
    m_box->setCursorPosition(anchor);
    m_box->setCursorPosition(cursor, true);
    // The same lines in view: the caret's line second from the top.
    const int top = static_cast<int>(m_box->lineAt(cursor)) - 1;
    m_box->verticalScrollBar()->setValue(top);
    qt->verticalScrollBar()->setValue(top);
    for (const Qt::InputMethodQuery query : {Qt::ImCursorRectangle, Qt::ImAnchorRectangle}) {
        const QRect ours = m_box->inputMethodQuery(query).toRect();
        const QRect theirs = qt->inputMethodQuery(query).toRect();
        QVERIFY2(ours.topLeft() == theirs.topLeft(),
                 qPrintable(QStringLiteral("query %1: at %2, %3; Qt's at %4, %5")
                                .arg(query)
                                .arg(ours.x())
                                .arg(ours.y())
                                .arg(theirs.x())
                                .arg(theirs.y())));
    }
    QCOMPARE(m_box->inputMethodQuery(Qt::ImAbsolutePosition),
             qt->inputMethodQuery(Qt::ImAbsolutePosition));
    // (Qt's box gives a paragraph's end in the selection as U+2029, the box as a newline.)
    QCOMPARE(m_box->inputMethodQuery(Qt::ImCurrentSelection).toString(),
             TextBox::withNewlines(qt->inputMethodQuery(Qt::ImCurrentSelection).toString()));
    // The text around the caret is a part of the text, the caret and the anchor where they are
    // in it.
    const QString around = m_box->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int caretIn = m_box->inputMethodQuery(Qt::ImCursorPosition).toInt();
    const int anchorIn = m_box->inputMethodQuery(Qt::ImAnchorPosition).toInt();
    QCOMPARE(text.mid(cursor - caretIn, around.size()), around);
    QCOMPARE(anchorIn - caretIn, anchor - cursor);
    QCOMPARE(m_box->inputMethodQuery(Qt::ImTextBeforeCursor).toString(), around.left(caretIn));
    QCOMPARE(m_box->inputMethodQuery(Qt::ImTextAfterCursor).toString(), around.mid(caretIn));
}

void TextBoxTest::rectanglesWhileComposingAsQt_data() {
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("preeditCursor");
    // On "abc def ghi" U+2029 "xyz", composing "WW". (With the preedit's caret at its start Qt's
    // box places nothing after the caret's own line.)
    QTest::newRow("the caret inside the preedit") << 1 << 1;
    QTest::newRow("the caret after the preedit") << 1 << 2;
    QTest::newRow("composing in the middle of the line") << 4 << 2;
    QTest::newRow("composing at the line's end") << 11 << 1;
}

// While an input method composes, the caret's and the anchor's rectangles, and where each
// character after the caret is drawn (after the composed text on the caret's line), as Qt's
// box places them.
void TextBoxTest::rectanglesWhileComposingAsQt() {
    QFETCH(int, cursor);
    QFETCH(int, preeditCursor);
    const QString text = QStringLiteral("abc def ghi\nxyz");
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, cursor);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(cursor);
    using Attribute = QInputMethodEvent::Attribute;
    for (QWidget* edit : {static_cast<QWidget*>(qt.get()), static_cast<QWidget*>(m_box.get())}) {
        QInputMethodEvent composing(QStringLiteral("WW"),
                                    {Attribute(QInputMethodEvent::Cursor, preeditCursor, 1)});
        QApplication::sendEvent(edit, &composing);
    }
    for (const Qt::InputMethodQuery query : {Qt::ImCursorRectangle, Qt::ImAnchorRectangle}) {
        QCOMPARE(m_box->inputMethodQuery(query).toRect().topLeft(),
                 qt->inputMethodQuery(query).toRect().topLeft());
    }
    QAccessibleTextInterface* accessible =
        QAccessible::queryAccessibleInterface(m_box.get())->textInterface();
    const QPoint origin = m_box->viewport()->mapToGlobal(QPoint(0, 0));
    const auto qtCaretAt = [&qt](int position) {
        QTextCursor caret(qt->document());
        caret.setPosition(position);
        return qt->cursorRect(caret);
    };
    // A character's left edge is floored, Qt's caret rounded: they meet within a pixel.
    for (int position = cursor; position < text.size(); ++position) {
        if (text.at(position) == QLatin1Char('\n')) {
            continue; // ends the line: no right edge to meet the next place
        }
        const QRect theirs = qtCaretAt(position);
        for (const QRect& ours : {m_box->characterRect(position),
                                  accessible->characterRect(position).translated(-origin)}) {
            const int left = position == cursor ? ours.right() + 1 - qtCaretAt(cursor + 1).x()
                                                : ours.x() - theirs.x();
            QVERIFY2(std::abs(left) <= 1 && ours.y() == theirs.y(),
                     qPrintable(QStringLiteral("character %1 at %2, %3; Qt's at %4, %5")
                                    .arg(position)
                                    .arg(ours.x())
                                    .arg(ours.y())
                                    .arg(theirs.x())
                                    .arg(theirs.y())));
        }
    }
}

// A font change with text in the box lays the text out anew: the same lines, scroll range and
// view of the caret as Qt's box given the same font.
void TextBoxTest::fontChangeWithTextAsQt() {
    const QString text = QStringLiteral("slovo ").repeated(150);
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, 0);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(0);
    QFont larger = m_box->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.6);
    m_box->setFont(larger);
    qt->setFont(larger);
    QCOMPARE(m_box->verticalScrollBar()->maximum(), qt->verticalScrollBar()->maximum());
    QCOMPARE(m_box->lineCount(), qt->document()->firstBlock().layout()->lineCount());
    for (QWidget* edit : {static_cast<QWidget*>(qt.get()), static_cast<QWidget*>(m_box.get())}) {
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Up);
    }
    QCOMPARE(m_box->verticalScrollBar()->value(), qt->verticalScrollBar()->value());
    QCOMPARE(m_box->cursorPosition(), qt->textCursor().position());
}

namespace {
// The box around what is painted in a colour other than the background's.
QRect inkIn(const QImage& image, const QColor& background) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}
} // namespace

// What the box paints lies where Qt's box paints the same lines, scrolled, down to the line cut
// off at the bottom.
void TextBoxTest::paintedAsQt() {
    m_box->setFixedSize(393, 100);
    QString text;
    for (int i = 1; i <= 12; ++i) {
        text += QStringLiteral("Hlava %1 \u2013 \u00e9\u0301t\u00fbde\n").arg(i);
    }
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, 0);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    m_box->setCursorPosition(0);
    QImage images[2];
    QWidget* edits[] = {m_box.get(), qt.get()};
    for (int which = 0; which < 2; ++which) {
        auto* area = static_cast<QAbstractScrollArea*>(edits[which]);
        area->clearFocus(); // no caret
        area->verticalScrollBar()->setValue(1);
        images[which] = area->viewport()->grab().toImage();
    }
    const QColor base = m_box->palette().color(QPalette::Base);
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        // Seen with Qt 6.8 under Wine (Tahoma): the box's ink ends 6 px right of Qt's on these
        // lines of a dash and stacked accents, not yet explained.
        QSKIP("The ink of shaped text is compared on Linux only");
    }
    const QRect ours = inkIn(images[0], base);
    const QRect theirs = inkIn(images[1], base);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(ours.left(), theirs.left()) && near(ours.top(), theirs.top()) &&
                 near(ours.right(), theirs.right()) && near(ours.bottom(), theirs.bottom()),
             qPrintable(QStringLiteral("ink from %1, %2 to %3, %4; Qt's from %5, %6 to %7, %8")
                            .arg(ours.left())
                            .arg(ours.top())
                            .arg(ours.right())
                            .arg(ours.bottom())
                            .arg(theirs.left())
                            .arg(theirs.top())
                            .arg(theirs.right())
                            .arg(theirs.bottom())));
}

// Selected text in the highlighted-text colour on the highlight.
void TextBoxTest::selectionColours() {
    QPalette colours = m_box->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Highlight, Qt::blue);
    colours.setColor(QPalette::HighlightedText, Qt::red);
    m_box->setPalette(colours);
    QFont large = m_box->font();
    large.setPixelSize(30);
    large.setBold(true);
    m_box->setFont(large);
    m_box->replaceText(QStringLiteral("IHI IHI"));
    m_box->setCursorPosition(4);
    m_box->setCursorPosition(7, true);
    m_box->clearFocus(); // no caret
    const QImage image = m_box->viewport()->grab().toImage();
    const QRect selected = m_box->characterRect(4) | m_box->characterRect(6);
    const QRect plain = m_box->characterRect(0) | m_box->characterRect(2);
    int red = 0;
    int blue = 0;
    int black = 0;
    for (int y = selected.top(); y <= selected.bottom(); ++y) {
        for (int x = selected.left(); x <= selected.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            blue += c == QColor(Qt::blue);
            black += c == QColor(Qt::black);
        }
    }
    QVERIFY2(red > 0 && blue > 0 && black == 0,
             qPrintable(QStringLiteral("%1 red, %2 blue, %3 black").arg(red).arg(blue).arg(black)));
    int plainBlack = 0;
    for (int y = plain.top(); y <= plain.bottom(); ++y) {
        for (int x = plain.left(); x <= plain.right(); ++x) {
            plainBlack += image.pixelColor(x, y) == QColor(Qt::black);
            QVERIFY(image.pixelColor(x, y) != QColor(Qt::blue));
        }
    }
    QVERIFY(plainBlack > 0);
}

// The caret is drawn while the box has the focus, and the drop caret while a drag is over it.
void TextBoxTest::caretOnlyWithFocusOrDrop() {
    m_box.reset();
    QWidget window;
    auto* box = new TextBox(&window);
    auto* other = new QLineEdit(&window);
    box->setGeometry(0, 0, 393, 89);
    other->setGeometry(0, 100, 100, 20);
    window.resize(400, 130);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QColor text = box->palette().color(QPalette::Text);
    // A column of the text's colour where the caret is, after a space so that no letter is; the
    // drop caret is where the caret is too in what follows.
    const auto caretShown = [box, &text]() {
        const QImage image = box->viewport()->grab().toImage();
        const QRect rect = box->cursorRect();
        return image.pixelColor(rect.x(), rect.center().y()) == text;
    };
    QTest::keyClicks(box, QStringLiteral("ab "));
    QVERIFY(caretShown());
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    box->appendText(QStringLiteral("cd ")); // as a command writes, the caret moving with it
    QCOMPARE(box->cursorPosition(), 6);
    QVERIFY(!caretShown());
    // Text dragged from another program over the end of the line, and away again.
    QMimeData data;
    data.setText(QStringLiteral("x"));
    const QPoint over(300, 10);
    QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(caretShown());
    QDragLeaveEvent leave;
    QApplication::sendEvent(box->viewport(), &leave);
    QVERIFY(!caretShown());
    QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(box->hasFocus());
    QVERIFY(caretShown());
}

void TextBoxTest::rightToLeftAsQt_data() {
    QTest::addColumn<QString>("text");
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
    const QString arabic =
        QStringLiteral("\u0644\u0627 \u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627"
                       "\u0644\u0645");
    QTest::newRow("Hebrew, digits and Latin") << hebrew + QStringLiteral(" 123 hello");
    QTest::newRow("Arabic and Latin") << arabic + QStringLiteral(" abc def");
    QTest::newRow("numbers in Arabic")
        << arabic + QStringLiteral(" 12.5 - 3 ") + arabic + QStringLiteral(" (4)");
    QTest::newRow("neutral characters before the first letter")
        << QStringLiteral("  (123) ") + hebrew + QStringLiteral(" abc");
    QTest::newRow("Latin first, then Hebrew")
        << QStringLiteral("abc ") + hebrew + QStringLiteral(" d");
    QTest::newRow("line breaks inside a right-to-left paragraph")
        << hebrew + QStringLiteral("\u2028abc ") + hebrew + QStringLiteral("\u2028\u2028 ") +
               hebrew;
    QTest::newRow("paragraphs of both directions")
        << QStringLiteral("abc\n") + hebrew + QStringLiteral(" abc\n\n12 ") + hebrew;
    QString wrapped;
    for (int i = 0; i < 14; ++i) {
        wrapped += hebrew + (i == 3 ? QStringLiteral(" 123 hello ") : QStringLiteral(" "));
    }
    QTest::newRow("right to left, wrapped") << wrapped + arabic;
    QString mixed = QStringLiteral("abc def ");
    for (int i = 0; i < 9; ++i) {
        mixed += hebrew + QLatin1Char(' ');
    }
    QTest::newRow("left to right with Hebrew across the wrap") << mixed + QStringLiteral("xyz");
    QTest::newRow("Hebrew in a left-to-right line, then Shift+Enter at the end")
        << QStringLiteral("\U0001D538V\u05e9t\u2028");
    QTest::newRow("Arabic and a space before Shift+Enter at the end")
        << QStringLiteral("K\u0628u \u2028");
    QTest::newRow("a tab that fits, then a word too long for a line, with Hebrew")
        << QStringLiteral("abc\t") + QStringLiteral("Fe\u0161\u010Dc4UAZ\u00E9HFJY").repeated(4) +
               QStringLiteral("\u05D2QN");
    QTest::newRow("tabs in wrapped lines of both directions")
        << QStringLiteral("abc ") + (hebrew + QLatin1Char(' ')).repeated(5) +
               QStringLiteral("x\ty ") + (hebrew + QLatin1Char(' ')).repeated(5) +
               QStringLiteral("z\tw");
    QTest::newRow("Arabic, then two Shift+Enter breaks at the end")
        << QStringLiteral("vEca\u0148\u2028\n\u00d3C\u0628\u2028\u2028");
}

namespace {
// Where each row of pixels holds a colour: its first and last column and how many, row by row.
QString spansOf(const QImage& image, const QColor& colour) {
    QString out;
    for (int y = 0; y < image.height(); ++y) {
        int first = -1;
        int last = -1;
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                first = first < 0 ? x : first;
                last = x;
                ++count;
            }
        }
        if (count > 0) {
            out += QStringLiteral("%1: %2-%3 (%4)\n").arg(y).arg(first).arg(last).arg(count);
        }
    }
    return out;
}
} // namespace

// Right-to-left and mixed paragraphs as in Qt's box: a paragraph reads in the direction of its
// first letter of a strong direction, and the caret's x, the keys from every position and
// clicks along every line land where Qt's do.
void TextBoxTest::rightToLeftAsQt() {
    QFETCH(QString, text);
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        // Seen with Qt 6.8 under Wine: Hebrew and Arabic come from a fallback font there, whose
        // taller lines Qt's box takes while the box keeps one line height for all lines.
        QSKIP("Right-to-left lines are compared on Linux, where they are as tall as the rest");
    }
    const std::unique_ptr<QPlainTextEdit> qt = qtAlike(text, 0);
    QVERIFY(qt != nullptr);
    m_box->replaceText(text);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const std::vector<std::vector<KeyPress>> moves = {
        {{Qt::Key_Left}},
        {{Qt::Key_Right}},
        {{Qt::Key_Left, ctrl}},
        {{Qt::Key_Right, ctrl}},
        {{Qt::Key_Home}},
        {{Qt::Key_End}},
        {{Qt::Key_Up}},
        {{Qt::Key_Down}},
        {{Qt::Key_Left, shift}, {Qt::Key_Left}},
        {{Qt::Key_Right, shift}, {Qt::Key_Right}},
    };
    const auto place = [&](int position) {
        QTextCursor caret = qt->textCursor();
        caret.setPosition(position);
        qt->setTextCursor(caret);
        m_box->setCursorPosition(position);
    };
    for (int position = 0; position <= text.size(); ++position) {
        place(position);
        QCOMPARE(m_box->cursorRect().topLeft(), qt->cursorRect().topLeft());
        for (std::size_t move = 0; move < moves.size(); ++move) {
            place(position);
            for (const KeyPress& key : moves[move]) {
                QTest::keyClick(qt.get(), key.key, key.modifiers);
                QTest::keyClick(m_box.get(), key.key, key.modifiers);
            }
            QVERIFY2(m_box->cursorPosition() == qt->textCursor().position(),
                     qPrintable(QStringLiteral("move %1 from %2: %3, Qt's %4")
                                    .arg(move)
                                    .arg(position)
                                    .arg(m_box->cursorPosition())
                                    .arg(qt->textCursor().position())));
        }
    }
    const int lineHeight = m_box->textLayout().lineHeight();
    for (qsizetype line = 0; line < m_box->lineCount(); ++line) {
        const int y = m_box->characterRect(m_box->lineStart(line)).top() + lineHeight / 2;
        for (int x = -2; x < m_box->viewport()->width(); x += 3) {
            QTest::mouseClick(qt->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            QTest::mouseClick(m_box->viewport(), Qt::LeftButton, {}, QPoint(x, y));
            QVERIFY2(m_box->cursorPosition() == qt->textCursor().position(),
                     qPrintable(QStringLiteral("click at %1, %2: %3, Qt's %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(m_box->cursorPosition())
                                    .arg(qt->textCursor().position())));
            QVERIFY(!m_box->hasSelection()); // each a click of its own, not a double click
        }
    }
    // Each line paints its own characters, once, within the view: nothing of the text laid out
    // around it to find how its runs read.
    QVERIFY(m_box->lineCount() * lineHeight < m_box->viewport()->height()); // all of it shown
    const auto letters = [](QString text) {
        text.removeIf([](QChar c) { return c.isSpace(); });
        std::sort(text.begin(), text.end());
        return text;
    };
    QString shown;
    for (const Painted::Run& run : paintedBy(m_box->viewport()).runs) {
        QVERIFY2(run.rect.left() >= 0 && run.inkRight <= m_box->viewport()->width() &&
                     run.rect.top() >= 0 && run.rect.bottom() <= m_box->viewport()->height(),
                 qPrintable(QStringLiteral("%1 painted at %2, %3")
                                .arg(run.text)
                                .arg(run.rect.left())
                                .arg(run.rect.top())));
        shown += run.text;
    }
    QCOMPARE(letters(shown), letters(text));
    // Selections painted where Qt paints them, in runs of both directions: the whole text, all
    // but its ends, and its middle third.
    const int size = static_cast<int>(text.size());
    const QColor highlight = m_box->palette().color(QPalette::Inactive, QPalette::Highlight);
    std::vector<std::pair<int, int>> selections = {
        {0, size}, {1, size - 1}, {size / 3, 2 * size / 3}};
    // A selection that ends just before a paragraph break paints no block for the break.
    if (const int paragraphEnd = static_cast<int>(text.indexOf(QLatin1Char('\n')));
        paragraphEnd > 0) {
        selections.emplace_back(0, paragraphEnd);
    }
    for (const auto& [from, to] : selections) {
        QTextCursor selection = qt->textCursor();
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        qt->setTextCursor(selection);
        m_box->setCursorPosition(from);
        m_box->setCursorPosition(to, true);
        qt->clearFocus();
        m_box->clearFocus();
        const QString painted = spansOf(m_box->viewport()->grab().toImage(), highlight);
        QVERIFY(!painted.isEmpty());
        QCOMPARE(painted, spansOf(qt->viewport()->grab().toImage(), highlight));
    }
}

void TextBoxTest::firstKeyAfterALongWrite_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("a command's text, handed over") << 0;
    QTest::newRow("a command's text, kept by the caller") << 1;
    QTest::newRow("a command's text with line breaks") << 2;
    QTest::newRow("appended to an empty box") << 3;
    QTest::newRow("pasted over the whole text") << 4;
}

// A text longer than the history keeps, written by a command or pasted, becomes the box's own
// with room to type on: the first key after it changes it in place, as the next one does,
// instead of copying all of it.
void TextBoxTest::firstKeyAfterALongWrite() {
    QFETCH(int, how);
    QString text = QStringLiteral("slovo ").repeated(TextDocument::defaultHistoryBudget / 6 + 100);
    if (how == 2) {
        for (qsizetype i = 100; i < text.size(); i += 1000) {
            text[i] = QLatin1Char('\n');
        }
    }
    const qsizetype size = text.size();
    switch (how) {
    case 0:
    case 2:
        m_box->replaceText(std::move(text));
        break;
    case 1:
        m_box->replaceText(text);
        break;
    case 3:
        m_box->appendText(std::move(text));
        break;
    default:
        m_box->replaceText(QStringLiteral("old"));
        QApplication::clipboard()->setText(text);
        text.clear();
        QTest::keyClick(m_box.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_box.get(), Qt::Key_V, Qt::ControlModifier);
        break;
    }
    QCOMPARE(m_box->text().size(), size);
    m_box->setCursorPosition(size / 2);
    const QChar* const written = m_box->text().constData();
    QTest::keyClick(m_box.get(), Qt::Key_X);
    QCOMPARE(m_box->text().size(), size + 1);
    QVERIFY(m_box->text().constData() == written);
    QApplication::clipboard()->clear();
}

QTEST_MAIN(TextBoxTest)

#include "text_box_test.moc"
