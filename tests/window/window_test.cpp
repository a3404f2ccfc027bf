// Drives the real window headlessly, as a user would: clicks, typed keys, the real message box.

#include "sifrovanie.h"
#include "text_box.h"
#include "widget_services.h"
#include "window_fixture.h"

#include "expected_messages.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// The plaintext that the Example button puts into txtOtv: letters in groups of five separated by
// single spaces, so the spaces must be skipped when it is enciphered.
const QString sample = QStringLiteral(
    "ITWAS THEBE STOFT IMESI TWAST HEWOR STOFT IMESI TWAST HEAGE OFWIS DOMIT WASTH EAGEO FFOOL "
    "ISHNE SSITW ASTHE EPOCH OFBEL IEFIT WASTH EEPOC HOFIN");
// The sample enciphered with TAMBURO letter by letter with the Vigenere table, and the report
// of its repeated sequences of 8, both worked out apart from the program.
const QString sampleCipher =
    QStringLiteral("BTIBMKVXBQTNFTMIYFMZHPAEUBVKHREUIWHBMQTCKKTSFIYRUXORXCJRHMUUQRGMHQBAVCYFAPF"
                   "ZGANQTMZHPAEUBVSIOOIIWPXLUFZZHPAEUBVSIOOIIWWG");
// Each entry is a repeated sequence followed by the 1-based positions where it starts in the
// ciphertext, each part joined by " - " and each entry closed by two spaces, a semicolon and two
// spaces. ZHPAEUBV, for example, occurs three times, at 20, 83 and 104.
const QString sampleReport =
    QStringLiteral("MZHPAEUB - 19 - 82  ;  ZHPAEUBV - 20 - 83 - 104  ;  HPAEUBVS - 84 - 105  ;  "
                   "PAEUBVSI - 85 - 106  ;  AEUBVSIO - 86 - 107  ;  EUBVSIOO - 87 - 108  ;  "
                   "UBVSIOOI - 88 - 109  ;  BVSIOOII - 89 - 110  ;  VSIOOIIW - 90 - 111  ;  ");

// The expected texts are UTF-32 and are converted once here, so they can be compared with the
// QString that a QMessageBox reports.
const QString emptyPlaintext = QString::fromStdU32String(std::u32string(expected::emptyPlaintext));
const QString wrongKeyChar = QString::fromStdU32String(std::u32string(expected::wrongKeyChar));

// What a message box that came up looked like when the test dismissed it.
struct MessageSeen {
    // Stays false when no modal QMessageBox was active at the moment the scheduled check ran. In
    // that case every other field keeps its default.
    bool shown = false;
    QString title;
    QString text;
    // Set only when the box has an OK button. A box without one is closed instead and leaves this
    // empty.
    QString buttonText;
    qsizetype buttonCount = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
};
} // namespace

// Each test function, and each data row, gets a freshly opened window from init and loses it again
// in cleanup.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshWindow();
    void example();
    void encrypt();
    void search();
    void lineBreakCountsTwice();
    void clear();
    void errorMessages_data();
    void errorMessages();
    void keyBox_data();
    void keyBox();
    void lengthBoxTakesTwoCharacters();
    void waitCursorService();
    void waitCursorUntilWritten_data();
    void waitCursorUntilWritten();
    void buttonKeys_data();
    void buttonKeys();
    void geometry_data();
    void geometry();
    void captions_data();
    void captions();
    void captionsFit_data();
    void captionsFit();
    void windowFrame();
    void accessibleNames_data();
    void accessibleNames();
    void tabOrder();
    void pictures();
    void slovakContextMenu();
    void closeEndsProgram_data();
    void closeEndsProgram();
    void screenshot();

private:
    // Searches the whole widget tree by object name and type. It returns nullptr when the name is
    // missing or the widget has another type, and text and setText rely on this to tell the two
    // kinds of box apart.
    template <class T> T* child(const QString& name) const { return m_window->findChild<T*>(name); }
    QString text(const QString& box) const;
    // Returned in the fixed order txtOtv, txtKey, txtSifr, txtPocetZnakov, txtZnaky, so two
    // snapshots can be compared as whole lists.
    QStringList texts() const; // of the five boxes
    void setText(const QString& box, const QString& text);
    void click(const QString& button);
    // Runs action and dismisses the message box that it brings up, if any.
    MessageSeen withMessageBox(const std::function<void()>& action);

    support::WindowFixture m_window;
};

void WindowTest::initTestCase() {
    support::WindowFixture::initTestCase();
}

void WindowTest::init() {
    // init runs once for every data row, so no row sees text, focus or clipboard changes left over
    // from the one before it.
    m_window.open(support::WindowFixture::Wait::Active);
}

void WindowTest::cleanup() {
    m_window.reset();
    // Checked after every test, so any command that leaves its wait cursor pushed fails the test
    // that ran it, even when that test never looks at the pointer.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QString WindowTest::text(const QString& box) const {
    // The box must name a TextBox or a QLineEdit. Any other name dereferences a null pointer in
    // the fallback below.
    if (const auto* multiLine = child<TextBox>(box)) {
        return multiLine->toPlainText();
    }
    return child<QLineEdit>(box)->text();
}

QStringList WindowTest::texts() const {
    QStringList all;
    for (const char* box : {"txtOtv", "txtKey", "txtSifr", "txtPocetZnakov", "txtZnaky"}) {
        all << text(QLatin1String(box));
    }
    return all;
}

void WindowTest::setText(const QString& box, const QString& text) {
    if (auto* multiLine = child<TextBox>(box)) {
        // Goes through TextBox::replaceText, the same call the conversion tests use to load a
        // field, rather than through typed keys.
        multiLine->replaceText(text);
    } else {
        child<QLineEdit>(box)->setText(text);
    }
}

// A failed QVERIFY2 returns only from this helper. The calling test goes on but is already marked
// as failed.
void WindowTest::click(const QString& button) {
    auto* target = child<QToolButton>(button);
    QVERIFY2(target != nullptr, qPrintable(button));
    QTest::mouseClick(target, Qt::LeftButton);
    // QTest::mouseClick returns only after the command has run synchronously, so the override
    // cursor must already have been popped by the time it returns.
    QCOMPARE(QApplication::overrideCursor(), nullptr); // the wait cursor is off again
}

// When the action opens a modal box, exec() starts a nested event loop, and the zero-delay timer
// fires inside it. When no box opens, the timer fires later inside qWaitFor, finds no modal widget
// and only sets done.
MessageSeen WindowTest::withMessageBox(const std::function<void()>& action) {
    MessageSeen seen;
    bool done = false;
    // Scheduled before the action: it runs inside the message box's own event loop.
    QTimer::singleShot(0, this, [&] {
        // activeModalWidget is used because the box exists only inside the action's call, and no
        // pointer to it is available from outside.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.buttonCount = box->buttons().size();
            seen.icon = box->icon();
            seen.modality = box->windowModality();
            // Pressing OK closes the box the same way a user would, so focus returns to the window
            // by the same path as in real use.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                seen.buttonText = ok->text();
                ok->click();
            } else {
                box->close();
            }
        }
        done = true;
    });
    action();
    // qWaitFor gives up after its default timeout. The note put into text then makes the
    // comparison that follows fail with a readable reason.
    if (!QTest::qWaitFor([&] { return done; })) {
        seen.text = QStringLiteral("(the check of the message box never ran)");
    }
    return seen;
}

void WindowTest::freshWindow() {
    QCOMPARE(text("txtOtv"), QString());
    QCOMPARE(text("txtKey"), QString());
    QCOMPARE(text("txtSifr"), QString());
    // A fresh window starts with "3" in the length box, while every other box is empty.
    QCOMPARE(text("txtPocetZnakov"), QStringLiteral("3"));
    QCOMPARE(text("txtZnaky"), QString());
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("txtOtv"));
}

// The ciphertext and report boxes are filled before the click to prove that Example leaves them
// untouched. It sets only the plaintext, the key and the length, which becomes 8.
void WindowTest::example() {
    setText("txtSifr", "ABC");
    setText("txtZnaky", "report");
    click("cmdPriklad");
    QCOMPARE(text("txtOtv"), sample);
    QCOMPARE(text("txtKey"), QStringLiteral("TAMBURO"));
    QCOMPARE(text("txtPocetZnakov"), QStringLiteral("8"));
    QCOMPARE(text("txtSifr"), QStringLiteral("ABC"));
    QCOMPARE(text("txtZnaky"), QStringLiteral("report"));
}

void WindowTest::encrypt() {
    click("cmdPriklad");
    setText("txtSifr", "XY");
    auto* cipher = child<TextBox>("txtSifr");
    // The caret sits between X and Y. Encrypt must append its output without resetting the caret.
    cipher->setCursorPosition(1);
    click("cmdSifrovat");
    // Appended on the same line, no line break in between, and the box not rewritten: the
    // user's cursor stays between X and Y.
    QCOMPARE(text("txtSifr"), "XY" + sampleCipher);
    QCOMPARE(cipher->cursorPosition(), 1);
    QCOMPARE(text("txtOtv"), sample);
    // A second Encrypt appends exactly the same cipher again. This shows the output depends only
    // on the plaintext and the key, not on what the box already held.
    click("cmdSifrovat");
    QCOMPARE(text("txtSifr"), "XY" + sampleCipher + sampleCipher);
}

void WindowTest::search() {
    click("cmdPriklad");
    click("cmdSifrovat");
    click("cmdVyhladat");
    // Search reads the ciphertext box and uses the length 8 set by Example. The report in txtZnaky
    // is appended to, never replaced, as the second Search shows.
    QCOMPARE(text("txtZnaky"), sampleReport);
    click("cmdVyhladat");
    QCOMPARE(text("txtZnaky"), sampleReport + sampleReport);
}

void WindowTest::lineBreakCountsTwice() {
    auto* cipher = child<TextBox>("txtSifr");
    cipher->setFocus();
    QTest::keyClicks(cipher, "ABC");
    // Return in the multi-line box inserts a paragraph break, which reaches the core as CR LF.
    QTest::keyClick(cipher, Qt::Key_Return);
    QTest::keyClicks(cipher, "ABC");
    // A, B, C, CR, LF: the second ABC starts at position 6.
    click("cmdVyhladat");
    // The search uses the length 3 of a fresh window. The sequence ABC is found at 1 and again
    // after A, B, C, CR and LF, at 6.
    QCOMPARE(text("txtZnaky"), QStringLiteral("ABC - 1 - 6  ;  "));
}

void WindowTest::clear() {
    click("cmdPriklad");
    click("cmdSifrovat");
    click("cmdVyhladat");
    // Focus is put on the button first, so the check that focus lands in txtOtv proves that Clear
    // moved it there.
    child<QWidget>("cmdVymazat")->setFocus();
    click("cmdVymazat");
    QCOMPARE(text("txtOtv"), QString());
    QCOMPARE(text("txtKey"), QString());
    QCOMPARE(text("txtSifr"), QString());
    QCOMPARE(text("txtZnaky"), QString());
    // Clear keeps the length box, here the 8 set by Example.
    QCOMPARE(text("txtPocetZnakov"), QStringLiteral("8"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("txtOtv"));
    // A Vymazat clicked by mistake is taken back box by box, with Ctrl+Z in each.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text("txtOtv"), sample);
    // Clicking the viewport moves focus the way a user would. Ctrl+Z only acts on the box that has
    // focus.
    QTest::mouseClick(child<TextBox>("txtSifr")->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("txtSifr"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text("txtSifr"), sampleCipher);
}

void WindowTest::errorMessages_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("plaintext");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // One error through the real message box; the hostile-input table has every other.
    QTest::newRow("empty plaintext") << "cmdSifrovat"
                                     << ""
                                     << "KEY"
                                     << "3" << emptyPlaintext << "txtOtv";
}

void WindowTest::errorMessages() {
    QFETCH(QString, button);
    QFETCH(QString, plaintext);
    QFETCH(QString, key);
    QFETCH(QString, length);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    // Every box gets content, so the comparison of before and after shows that a refused command
    // changes none of them.
    setText("txtOtv", plaintext);
    setText("txtKey", key);
    setText("txtSifr", "ABCABC");
    setText("txtPocetZnakov", length);
    setText("txtZnaky", "old report");
    const QStringList boxes = {"txtOtv", "txtKey", "txtSifr", "txtPocetZnakov", "txtZnaky"};
    QStringList before;
    for (const QString& box : boxes) {
        before << text(box);
    }
    // Focus is parked on a button, so the final focus check proves the command moved it into the
    // named box.
    child<QWidget>("cmdPriklad")->setFocus();

    const MessageSeen seen = withMessageBox([&] { click(button); });

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Chyba"));
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.buttonCount, 1);
    QCOMPARE(seen.buttonText, QStringLiteral("OK"));
    // A plain box: one OK button, no icon, and application-modal, so the window cannot be used
    // while it is open.
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QStringList after;
    for (const QString& box : boxes) {
        after << text(box);
    }
    QCOMPARE(after, before);
    // The keyboard is back in the window, in the box the command named, without a click.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(focus));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void WindowTest::keyBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // When the text is empty, keyClick derives the text from the key and modifiers. Otherwise the
    // row supplies the text explicitly, as a keyboard layout would.
    QTest::addColumn<QString>("eventText"); // empty: the text Qt Test attaches itself
    QTest::addColumn<bool>("inputMethod");  // sent as an input method's commit string instead
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<bool>("refused");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    // The box holds "AB" with the cursor at its end, and the clipboard holds "zz".
    QTest::newRow("small letter becomes a capital")
        << int(Qt::Key_T) << none << "t" << false << "ABT" << false;
    QTest::newRow("capital letter")
        << int(Qt::Key_Q) << int(Qt::ShiftModifier) << "Q" << false << "ABQ" << false;
    // A digit or a space does not fit the filter: the key is refused with a message and the box
    // keeps "AB".
    QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << false << "AB" << true;
    QTest::newRow("space") << int(Qt::Key_Space) << none << " " << false << "AB" << true;
    QTest::newRow("letter with a diacritic")
        << int(Qt::Key_unknown) << none << "č" << false << "AB" << true;
    // Ctrl+V counts as a control character and is refused, while Shift+Insert below pastes the
    // clipboard's "zz" unchanged.
    QTest::newRow("Ctrl+V does not paste") << int(Qt::Key_V) << ctrl << "" << false << "AB" << true;
    // Ctrl with Alt and the text "a" is accepted and becomes "A". The event's text decides, not
    // the modifiers.
    QTest::newRow("AltGr character counts as its text")
        << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::AltModifier) << "a" << false << "ABA"
        << false;
    // Keypad Enter is neither inserted nor refused. The box stays "AB" and no message comes up.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "" << false
                                  << "AB" << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << "" << false << "AB" << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "" << false << "A" << false;
    // Ctrl+H deletes the character before the caret, the same as Backspace, instead of being
    // refused as a control character.
    QTest::newRow("Ctrl+H is Backspace") << int(Qt::Key_H) << ctrl << "" << false << "A" << false;
    QTest::newRow("Shift+Insert pastes, as the context menu does")
        << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << false << "ABzz" << false;
    // An input method commit goes through the same filter as a typed key: "b" becomes "B", while
    // "é" is refused.
    QTest::newRow("input method letter") << 0 << none << "b" << true << "ABB" << false;
    QTest::newRow("dead key letter with a diacritic") << 0 << none << "é" << true << "AB" << true;
}

void WindowTest::keyBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, eventText);
    QFETCH(bool, inputMethod);
    QFETCH(QString, expectedKey);
    QFETCH(bool, refused);

    // With a plaintext and a key, Encrypt would change the ciphertext box if it ran.
    setText("txtOtv", "HELLO");
    auto* box = child<QLineEdit>("txtKey");
    box->setText("AB");
    box->setFocus();
    QApplication::clipboard()->setText("zz");

    const MessageSeen seen = withMessageBox([&] {
        if (inputMethod) {
            QInputMethodEvent event;
            event.setCommitString(eventText);
            QApplication::sendEvent(box, &event);
        } else if (eventText.isEmpty()) {
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        } else {
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(key), eventText,
                                Qt::KeyboardModifiers(modifiers));
        }
    });

    // A row must show the error box exactly when it is refused. When it is refused, the box must
    // contain the message for a bad key character.
    QCOMPARE(seen.shown, refused);
    if (refused) {
        QCOMPARE(seen.title, QStringLiteral("Chyba"));
        QCOMPARE(seen.text, wrongKeyChar);
    }
    QCOMPARE(box->text(), expectedKey);
    QCOMPARE(text("txtSifr"), QString());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void WindowTest::lengthBoxTakesTwoCharacters() {
    auto* box = child<QLineEdit>("txtPocetZnakov");
    box->setFocus();
    // Selecting all first means "123" replaces the initial "3". Only the first two typed
    // characters are kept, so the text becomes "12".
    box->selectAll();
    QTest::keyClicks(box, "123");
    QCOMPARE(box->text(), QStringLiteral("12"));
}

void WindowTest::waitCursorService() {
    // The services are built straight on the open window, with a lambda that maps each Field to
    // its box, so the wait cursor can be tested apart from any command.
    WidgetServices services(*m_window, [this](Field field) { return m_window->box(field); });
    services.setWaitCursor(true);
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    services.setWaitCursor(false);
    // After one true and one false no override cursor is left. Turning it off pops what turning it
    // on pushed.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void WindowTest::waitCursorUntilWritten_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::newRow("Encrypt") << "cmdSifrovat"
                             << "txtSifr";
    QTest::newRow("Search") << "cmdVyhladat"
                            << "txtZnaky";
}

void WindowTest::waitCursorUntilWritten() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    click("cmdPriklad");
    click("cmdSifrovat");
    // The pointer at the moment the command's result reaches the box.
    QList<Qt::CursorShape> shapes;
    connect(child<TextBox>(box), &TextBox::textChanged, this, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        shapes << (cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
    });
    // Every recorded entry must be the wait cursor. This means the result was written before the
    // cursor was restored, not after.
    click(button);
    QVERIFY(!shapes.isEmpty());
    for (Qt::CursorShape shape : shapes) {
        QCOMPARE(shape, Qt::WaitCursor);
    }
}

void WindowTest::buttonKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clicked"); // the button the key clicks; empty: none

    const int none = Qt::NoModifier;
    QTest::newRow("Enter on a button")
        << "cmdPriklad" << int(Qt::Key_Return) << none << "cmdPriklad";
    QTest::newRow("keypad Enter on a button")
        << "cmdVyhladat" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "cmdVyhladat";
    QTest::newRow("Space on a button")
        << "cmdSifrovat" << int(Qt::Key_Space) << none << "cmdSifrovat";
    // Return in a line edit clicks no button. The window has no default button that takes Return.
    QTest::newRow("Enter in the key box") << "txtKey" << int(Qt::Key_Return) << none << "";
    QTest::newRow("Enter in the length box")
        << "txtPocetZnakov" << int(Qt::Key_Return) << none << "";
}

void WindowTest::buttonKeys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clicked);

    // Every command would change what the window shows: Example the plaintext, Encrypt the
    // ciphertext, Search the report, Clear the boxes, Close the window.
    setText("txtOtv", "HELLO");
    setText("txtKey", "KEY");
    setText("txtSifr", "ABCABC");
    QStringList clicks;
    // The connections record every button click, so a key that clicks the wrong button, or clicks
    // two, shows in the list.
    for (QToolButton* button : m_window->findChildren<QToolButton*>()) {
        connect(button, &QToolButton::clicked, this,
                [&clicks, button] { clicks << button->objectName(); });
    }
    auto* target = child<QWidget>(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    const QStringList before = texts();

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (clicked.isEmpty()) {
        QCOMPARE(clicks, QStringList());
        QCOMPARE(texts(), before);
        // A key that had triggered Close would hide the window, which this check would catch.
        QVERIFY(m_window->isVisible());
    } else {
        QCOMPARE(clicks, QStringList{clicked});
        QVERIFY(texts() != before); // its command ran
    }
}

void WindowTest::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // The rectangles use the window's client coordinates, in pixels, with width and height last.
    QTest::newRow("txtOtv") << "txtOtv" << QRect(16, 24, 393, 89);
    QTest::newRow("txtKey") << "txtKey" << QRect(16, 136, 393, 19);
    QTest::newRow("txtSifr") << "txtSifr" << QRect(16, 176, 393, 89);
    QTest::newRow("txtZnaky") << "txtZnaky" << QRect(16, 288, 393, 73);
    QTest::newRow("txtPocetZnakov") << "txtPocetZnakov" << QRect(448, 232, 25, 19);
    QTest::newRow("cmdSifrovat") << "cmdSifrovat" << QRect(424, 24, 73, 49);
    QTest::newRow("cmdZrusit") << "cmdZrusit" << QRect(424, 264, 73, 49);
    // A button grows to the left and a label to the right, each to its caption where the font
    // needs it, so only their widths may differ.
    QTest::newRow("cmdPriklad") << "cmdPriklad" << QRect(368, 8, 41, 17);
    QTest::newRow("Label1") << "Label1" << QRect(16, 8, 73, 17);
    QTest::newRow("Label7") << "Label7" << QRect(424, 216, 73, 17);
    QTest::newRow("Label4") << "Label4" << QRect(416, 368, 89, 17);
}

void WindowTest::geometry() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    auto* widget = child<QWidget>(name);
    QVERIFY(widget != nullptr);
    if (qobject_cast<QLabel*>(widget) != nullptr) {
        // The left edge of a label is fixed, but its width may grow with the font. It must still
        // end inside the window, because geometry().right() is x + width - 1.
        QCOMPARE(widget->geometry().topLeft(), rect.topLeft());
        QCOMPARE(widget->height(), rect.height());
        QVERIFY(widget->width() >= rect.width());
        QVERIFY(widget->geometry().right() < m_window->width());
    } else if (qobject_cast<QToolButton*>(widget) != nullptr) {
        // The top right corner of a tool button is fixed while the button grows to the left.
        // cmdPriklad, for example, keeps its right edge at 408.
        QCOMPARE(widget->geometry().topRight(), rect.topRight());
        QCOMPARE(widget->height(), rect.height());
        QVERIFY(widget->width() >= rect.width());
    } else {
        QCOMPARE(widget->geometry(), rect);
    }
}

void WindowTest::captionsFit_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"cmdSifrovat", "cmdVymazat", "cmdVyhladat", "cmdZrusit", "cmdPriklad"}) {
        QTest::newRow(name) << name;
    }
}

void WindowTest::captionsFit() {
    QFETCH(QString, name);
    auto* button = child<QToolButton>(name);
    // The content rectangle comes from the push-button sub-element, which describes the area
    // inside the frame for the current style.
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The caption's ink, with a pixel of the button's face between it and the frame on either
    // side.
    const int captionWidth = QFontMetrics(button->font()).boundingRect(button->text()).width();
    // The two pixels are one pixel of face on each side of the caption. A caption 60 px wide, for
    // example, needs a content width of at least 62.
    QVERIFY2(captionWidth + 2 <= contents.width(),
             qPrintable(QStringLiteral("caption %1 px wide in %2 px inside the frame, in %3")
                            .arg(captionWidth)
                            .arg(contents.width())
                            .arg(button->font().toString())));
}

void WindowTest::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    // Letter by letter, the space before a colon and after "Vyhladať" included.
    QTest::newRow("Label1") << "Label1"
                            << "Otvorený text";
    QTest::newRow("Label2") << "Label2"
                            << "Zašifrovaný text";
    QTest::newRow("Label3") << "Label3"
                            << "Kľúč";
    QTest::newRow("Label4") << "Label4"
                            << "B. de Vigenère";
    QTest::newRow("Label5") << "Label5"
                            << "Polyalfabetická substitučná šifra";
    QTest::newRow("Label6") << "Label6"
                            << "Rovnaké znaky - pozícia";
    QTest::newRow("Label7") << "Label7"
                            << "Počet znakov :";
    QTest::newRow("cmdSifrovat") << "cmdSifrovat"
                                 << "Šifrovať";
    QTest::newRow("cmdVymazat") << "cmdVymazat"
                                << "Vymazať";
    // The trailing space in this caption is expected exactly as it is written.
    QTest::newRow("cmdVyhladat") << "cmdVyhladat"
                                 << "Vyhladať ";
    QTest::newRow("cmdZrusit") << "cmdZrusit"
                               << "Zrušiť";
    QTest::newRow("cmdPriklad") << "cmdPriklad"
                                << "Príklad";
}

void WindowTest::captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // A label is looked up first. Any name that is not a label must be a tool button.
    if (auto* label = child<QLabel>(name)) {
        QCOMPARE(label->text(), caption);
    } else {
        auto* button = child<QToolButton>(name);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), caption);
    }
}

void WindowTest::windowFrame() {
    QCOMPARE(m_window->size(), QSize(512, 384));
    // The minimum and maximum sizes equal the size, so the window cannot be resized.
    QCOMPARE(m_window->minimumSize(), QSize(512, 384));
    QCOMPARE(m_window->maximumSize(), QSize(512, 384));
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("Šifrovanie Vigenerovou tabuľkou + vyhľadanie rovnakých znakov"));
    // Centred as a whole, frame included.
    const QPoint screenCentre = m_window->screen()->availableGeometry().center();
    // Within one pixel, because centring an odd difference between the screen and the frame has to
    // round.
    QVERIFY(qAbs(m_window->frameGeometry().center().x() - screenCentre.x()) <= 1);
    QVERIFY(qAbs(m_window->frameGeometry().center().y() - screenCentre.y()) <= 1);
    QCOMPARE(
        child<QWidget>("txtOtv")->toolTip(),
        QStringLiteral("Vloženie textu cez schránku (CTRL+V). Pri šifrovaní sa ignorujú všetky "
                       "znaky okrem základnej abecedy."));
}

void WindowTest::accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("label"); // the label that names it, if any

    const int edit = QAccessible::EditableText;
    const int button = QAccessible::Button;
    QTest::newRow("txtOtv") << "txtOtv"
                            << "Otvorený text" << edit << "Label1";
    QTest::newRow("txtKey") << "txtKey"
                            << "Kľúč" << edit << "Label3";
    QTest::newRow("txtSifr") << "txtSifr"
                             << "Zašifrovaný text" << edit << "Label2";
    QTest::newRow("txtZnaky") << "txtZnaky"
                              << "Rovnaké znaky - pozícia" << edit << "Label6";
    // The accessible name leaves out the " :" that Label7 shows, so the name is set on its own and
    // not copied from the label.
    QTest::newRow("txtPocetZnakov") << "txtPocetZnakov"
                                    << "Počet znakov" << edit << "Label7";
    QTest::newRow("cmdSifrovat") << "cmdSifrovat"
                                 << "Šifrovať" << button << "";
    QTest::newRow("cmdVymazat") << "cmdVymazat"
                                << "Vymazať" << button << "";
    QTest::newRow("cmdVyhladat") << "cmdVyhladat"
                                 << "Vyhladať " << button << "";
    QTest::newRow("cmdZrusit") << "cmdZrusit"
                               << "Zrušiť" << button << "";
    QTest::newRow("cmdPriklad") << "cmdPriklad"
                                << "Príklad" << button << "";
}

void WindowTest::accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QFETCH(int, role);
    QFETCH(QString, label);
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(child<QWidget>(name));
    QVERIFY(control != nullptr);
    QCOMPARE(control->text(QAccessible::Name), spoken);
    QCOMPARE(int(control->role()), role);
    if (!label.isEmpty()) {
        // A screen reader can also tell which label names the box.
        QStringList labels;
        // relations returns pairs of an interface and a relation flag. Exactly one labelling
        // widget is expected, the one named in the row.
        for (const auto& [other, relation] : control->relations(QAccessible::Label)) {
            labels << other->object()->objectName();
        }
        QCOMPARE(labels, QStringList{label});
    }
}

void WindowTest::tabOrder() {
    child<QWidget>("txtOtv")->setFocus();
    const QStringList expected = {"txtKey",     "cmdSifrovat", "cmdZrusit", "txtSifr",
                                  "cmdVymazat", "cmdVyhladat", "txtZnaky",  "txtPocetZnakov",
                                  "cmdPriklad", "txtOtv"};
    QStringList visited;
    // Ten Tab presses pass all ten widgets in the chain, and the last one wraps back to txtOtv.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
    QCOMPARE(text("txtOtv"), QString()); // Tab moved the focus and inserted nothing
}

void WindowTest::pictures() {
    // The window icon must give a picture at both 16 and 32 pixels.
    QVERIFY(!m_window->windowIcon().pixmap(16, 16).isNull());
    QVERIFY(!m_window->windowIcon().pixmap(32, 32).isNull());
    for (const char* name : {"cmdSifrovat", "cmdVymazat", "cmdVyhladat", "cmdZrusit"}) {
        QVERIFY2(!child<QToolButton>(name)->icon().pixmap(32, 32).isNull(), name);
    }
    // The key is drawn without its white.
    const QImage key = child<QToolButton>("cmdSifrovat")->icon().pixmap(32, 32).toImage();
    QVERIFY(!key.isNull());
    bool keyHasShape = false;
    for (int y = 0; y < key.height(); ++y) {
        for (int x = 0; x < key.width(); ++x) {
            const QColor c = key.pixelColor(x, y);
            // A fully opaque pixel must never be pure white, but at least one pixel must be
            // opaque, so the image is not blank.
            QVERIFY(!(c.alpha() == 255 && c == Qt::white));
            keyHasShape = keyHasShape || c.alpha() == 255;
        }
    }
    QVERIFY(keyHasShape);
    // The sky shows at the window's right edge, beside the buttons.
    const QImage shot = m_window->grab().toImage();
    // The point is scaled from the 512 by 384 layout, so it still lands at the same place when the
    // grab has a device pixel ratio above one. A 1024 by 768 grab, for example, is sampled at
    // 1016, 400.
    const QColor sky = shot.pixelColor(shot.width() * 508 / 512, shot.height() * 200 / 384);
    QVERIFY2(sky.blue() > sky.red(), qPrintable(sky.name()));
}

void WindowTest::slovakContextMenu() {
    // createStandardContextMenu hands the new menu to its caller, so it is owned here and deleted
    // at the end of the test.
    std::unique_ptr<QMenu> menu(child<TextBox>("txtOtv")->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Action texts can carry their shortcut after a tab. Only the part before the tab is
        // compared.
        texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    }
    // "&Vložiť" is found only when the Slovak translation for the standard menu is loaded.
    QVERIFY2(texts.contains(QStringLiteral("&Vložiť")), qPrintable(texts.join(", ")));
}

void WindowTest::closeEndsProgram_data() {
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("Close button") << false;
    QTest::newRow("close box in the title bar") << true;
}

void WindowTest::closeEndsProgram() {
    QFETCH(bool, titleBar);
    // The close is scheduled so that it runs inside QApplication::exec, which returns only when
    // the program ends.
    QTimer::singleShot(0, this, [&] {
        if (titleBar) {
            // The close event goes to the QWindow, the same target the window system uses, instead
            // of going straight to the widget.
            QCloseEvent close; // what the window system sends for the close box
            QApplication::sendEvent(m_window->windowHandle(), &close);
        } else {
            click("cmdZrusit");
        }
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // If the program has not ended after ten seconds, exec is ended with 1, so the comparison with
    // 0 fails instead of hanging.
    connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_window->isVisible());
}

void WindowTest::screenshot() {
    // The picture in the README: the window after Example, Encrypt and Search. Not a check.
    const QString path = qEnvironmentVariable("SIFROVANIE_SCREENSHOT");
    // Without the environment variable the test is skipped, so a normal run writes no file.
    if (path.isEmpty()) {
        QSKIP("makes the README's picture only; SIFROVANIE_SCREENSHOT names the file");
    }
    click("cmdPriklad");
    click("cmdSifrovat");
    click("cmdVyhladat");
    QVERIFY(m_window->grab().save(path));
}

// Creates the QApplication that every test here needs, then runs every slot in order, with init
// and cleanup around each one.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
