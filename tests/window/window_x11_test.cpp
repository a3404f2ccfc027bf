// The window under a real window manager (openbox on a virtual X display), typed at through the
// X server as a user types: the keys go to whichever window has the X keyboard focus, so a window
// that does not get the keyboard back after a message loses them.

#include "text_box.h"
#include "window_fixture.h"

#include "expected_messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
QString qstr(std::u32string_view text) {
    return QString::fromStdU32String(std::u32string(text));
}

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Whether the X server sends the keys to this window.
bool hasKeyboard(const QWidget* window) {
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr),
        &std::free);
    return focus && window->testAttribute(Qt::WA_WState_Created) &&
           focus->focus == static_cast<xcb_window_t>(window->winId());
}

// Key strokes through the X server (XTEST), as from the keyboard.
void pressKeys(const QStringList& keys) {
    if (keys.isEmpty()) {
        return;
    }
    QCOMPARE(QProcess::execute(QStringLiteral(SIFROVANIE_XDOTOOL),
                               QStringList{"key", "--delay", "40"} + keys),
             0);
}

// Presses Enter on the next message box once it is up and has the keyboard, as a user does.
class MessageDismisser {
public:
    MessageDismisser() {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !hasKeyboard(box)) {
                return;
            }
            m_poll.stop();
            text = box->text();
            pressKeys({QStringLiteral("Return")});
            dismissed = true;
        });
        m_poll.start();
    }

    bool dismissed = false;
    QString text;

private:
    QTimer m_poll;
};
} // namespace

class WindowX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typingGoesOn_data();
    void typingGoesOn();
    void centredWithFrame();

private:
    QString text(const QString& box) const;

    support::WindowFixture m_window;
};

void WindowX11Test::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server with a window manager (run under tests/support/on-display.sh)");
    }
    support::WindowFixture::initTestCase();
}

void WindowX11Test::init() {
    m_window.open(support::WindowFixture::Wait::Exposed);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Nothing here activates the window: the program has to take the keyboard itself.
    QTRY_VERIFY2(hasKeyboard(m_window.get()), "the window did not get the keyboard at start");
}

void WindowX11Test::cleanup() {
    m_window.reset();
}

QString WindowX11Test::text(const QString& box) const {
    if (const auto* multiLine = m_window->findChild<TextBox*>(box)) {
        return multiLine->toPlainText();
    }
    return m_window->findChild<QLineEdit*>(box)->text();
}

void WindowX11Test::typingGoesOn_data() {
    QTest::addColumn<QStringList>("before"); // keys from the start, the last one brings a message
    QTest::addColumn<QString>("message");    // empty: none comes
    QTest::addColumn<QStringList>("after");  // keys typed once the message is gone
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");

    // The focus starts in txtOtv; Tab goes on to txtKey, cmdSifrovat, cmdZrusit, txtSifr,
    // cmdVymazat, cmdVyhladat, txtZnaky, txtPocetZnakov, cmdPriklad.
    QTest::newRow("at start") << QStringList{} << "" << QStringList{"a", "b"} << "txtOtv"
                              << "ab";
    QTest::newRow("after a refused key, in the key box")
        << QStringList{"Tab", "a", "b", "1"} << qstr(expected::wrongKeyChar) << QStringList{"c"}
        << "txtKey"
        << "ABC";
    // Tab selects the length box's "3", which "0" replaces; after the message the command puts
    // the focus back without selecting, so "5" goes after the "0".
    QTest::newRow("after a wrong length, in the length box, nothing selected")
        << QStringList{"Tab", "Tab", "Tab", "Tab",       "Tab",       "Tab",
                       "Tab", "Tab", "0",   "shift+Tab", "shift+Tab", "Return"}
        << qstr(expected::wrongLength) << QStringList{"5"} << "txtPocetZnakov"
        << "05";
    QTest::newRow("after an empty plaintext, in the plaintext box")
        << QStringList{"Tab", "Tab", "space"} << qstr(expected::emptyPlaintext) << QStringList{"x"}
        << "txtOtv"
        << "x";
}

void WindowX11Test::typingGoesOn() {
    QFETCH(QStringList, before);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    QFETCH(QString, box);
    QFETCH(QString, expected);

    MessageDismisser dismisser;
    pressKeys(before);
    if (!message.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(dismisser.dismissed, 10000);
        QCOMPARE(dismisser.text, message);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }
    QTRY_VERIFY2(hasKeyboard(m_window.get()), "the window did not get the keyboard back");
    pressKeys(after);
    QTRY_COMPARE(text(box), expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
}

void WindowX11Test::centredWithFrame() {
    // The frame is the window manager's: known once it has framed the window.
    QTRY_VERIFY(m_window->frameGeometry() != m_window->geometry());
    const QRect frame = m_window->frameGeometry();
    const QPoint centre = m_window->screen()->availableGeometry().center();
    QVERIFY2(qAbs(frame.center().x() - centre.x()) <= 1 &&
                 qAbs(frame.center().y() - centre.y()) <= 1,
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen centred at %5,%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(centre.x())
                            .arg(centre.y())));
}

QTEST_MAIN(WindowX11Test)
#include "window_x11_test.moc"
