// The key box fed by Windows itself: real key strokes through SendInput, which Windows turns into
// WM_KEYDOWN and WM_CHAR messages (Ctrl+V arrives as character 22, Escape as 27, Ctrl+Backspace
// as 127, Ctrl+Enter as 10) and Qt's windows platform plugin into key events. The window test sends
// Qt's key events directly and so never sees what Windows makes of a key. Held keys too: pressed
// again and again without a release, as the keyboard repeats them.

#include "expected_messages.h"
#include "text_box.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <windows.h>

#include <memory>
#include <vector>

namespace {
// Key strokes: each virtual key is pressed in order and released in reverse order.
using KeyStrokes = std::vector<WORD>;

void press(const KeyStrokes& keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// One stroke of a key held down, or its release; keypad Enter is Enter's extended key.
void keyTo(WORD key, bool extended, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &input, sizeof(INPUT));
}
} // namespace

Q_DECLARE_METATYPE(KeyStrokes)

class KeyMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void heldKeyClicksOnce_data();
    void heldKeyClicksOnce();

private:
    support::WindowFixture m_window;
};

void KeyMessagesTest::initTestCase() {
    support::WindowFixture::initTestCase();
}

void KeyMessagesTest::init() {
    // Active because the window manager made it so, as for a user starting the program.
    m_window.open(support::WindowFixture::Wait::Active);
}

void KeyMessagesTest::cleanup() {
    m_window.reset();
}

void KeyMessagesTest::keys_data() {
    QTest::addColumn<KeyStrokes>("keys");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<bool>("refused");

    // The box holds "AB" with the cursor at its end.
    QTest::newRow("small letter becomes a capital") << KeyStrokes{'T'} << "ABT" << false;
    QTest::newRow("capital letter") << KeyStrokes{VK_SHIFT, 'Q'} << "ABQ" << false;
    QTest::newRow("digit") << KeyStrokes{'5'} << "AB" << true;
    QTest::newRow("space") << KeyStrokes{VK_SPACE} << "AB" << true;
    QTest::newRow("Ctrl+V, character 22") << KeyStrokes{VK_CONTROL, 'V'} << "AB" << true;
    QTest::newRow("Ctrl+C, character 3") << KeyStrokes{VK_CONTROL, 'C'} << "AB" << true;
    QTest::newRow("Escape, character 27") << KeyStrokes{VK_ESCAPE} << "AB" << true;
    QTest::newRow("Enter does nothing") << KeyStrokes{VK_RETURN} << "AB" << false;
    QTest::newRow("Backspace") << KeyStrokes{VK_BACK} << "A" << false;
    QTest::newRow("Ctrl+H is Backspace") << KeyStrokes{VK_CONTROL, 'H'} << "A" << false;
    QTest::newRow("Ctrl+Backspace, character 127")
        << KeyStrokes{VK_CONTROL, VK_BACK} << "AB" << true;
    QTest::newRow("Ctrl+Enter, character 10") << KeyStrokes{VK_CONTROL, VK_RETURN} << "AB" << true;
}

void KeyMessagesTest::keys() {
    QFETCH(KeyStrokes, keys);
    QFETCH(QString, expectedKey);
    QFETCH(bool, refused);

    m_window->findChild<TextBox*>("txtOtv")->replaceText("HELLO");
    auto* box = m_window->findChild<QLineEdit*>("txtKey");
    box->setText("AB");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    // The message box comes from the event loop once Windows has delivered the keys: watched for
    // and dismissed like a user would.
    QString title;
    QString message;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = shown->windowTitle();
            message = shown->text();
            shown->button(QMessageBox::Ok)->click();
        }
    });
    watch.start(10);

    press(keys);
    if (refused) {
        QTRY_VERIFY(!message.isEmpty());
        QCOMPARE(title, QStringLiteral("Chyba"));
        QCOMPARE(message, QString::fromStdU32String(std::u32string(expected::wrongKeyChar)));
    } else {
        QTRY_COMPARE(box->text(), expectedKey);
        QTest::qWait(200); // a message would come with the key's own events
        QCOMPARE(message, QString());
    }
    QCOMPARE(box->text(), expectedKey);
    QCOMPARE(m_window->findChild<TextBox*>("txtSifr")->text(), QString());
}

void KeyMessagesTest::heldKeyClicksOnce_data() {
    QTest::addColumn<WORD>("key");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("whileHeld"); // the ciphertext while the key is down

    QTest::newRow("Enter, on press") << WORD(VK_RETURN) << false << "B";
    QTest::newRow("keypad Enter, on press") << WORD(VK_RETURN) << true << "B";
    QTest::newRow("Space, on release") << WORD(VK_SPACE) << false << "";
}

void KeyMessagesTest::heldKeyClicksOnce() {
    QFETCH(WORD, key);
    QFETCH(bool, extended);
    QFETCH(QString, whileHeld);

    m_window->findChild<TextBox*>("txtOtv")->replaceText("a");
    auto* keyBox = m_window->findChild<QLineEdit*>("txtKey");
    keyBox->setText("B");
    keyBox->setFocus();
    press({VK_TAB});
    QTRY_VERIFY(m_window->findChild<QWidget*>("cmdSifrovat")->hasFocus());

    auto* ciphertext = m_window->findChild<TextBox*>("txtSifr");
    for (int stroke = 0; stroke < 30; ++stroke) {
        keyTo(key, extended, false);
        QTest::qWait(20);
    }
    QCOMPARE(ciphertext->text(), whileHeld);
    keyTo(key, extended, true);
    QTRY_COMPARE(ciphertext->text(), QStringLiteral("B"));
    QTest::qWait(200); // a second click would come with the key's own events
    QCOMPARE(ciphertext->text(), QStringLiteral("B"));
}

QTEST_MAIN(KeyMessagesTest)
#include "key_messages_test.moc"
