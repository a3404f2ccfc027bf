// The window under a real window manager (openbox on a virtual X display), typed at through the
// X server as a user types: the keys go to whichever window has the X keyboard focus, so a window
// that does not get the keyboard back after a message loses them. Held keys repeat as the X server
// repeats them, here quickly (the display is started with a short repeat delay and interval).

#include "text_box.h"
#include "window_fixture.h"

#include "expected_messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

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

// Presses or releases a key through the X server, as the keyboard does: "keydown" or "keyup".
void keyTo(const char* upOrDown, const QString& key) {
    QCOMPARE(
        QProcess::execute(QStringLiteral(SIFROVANIE_XDOTOOL), {QString::fromLatin1(upOrDown), key}),
        0);
}

// A key held for a second and let go, from another process while this one runs on.
std::unique_ptr<QProcess> holdKey(const QString& key) {
    auto hold = std::make_unique<QProcess>();
    hold->start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" keydown \"$1\"; sleep 1; \"$0\" keyup \"$1\""),
                 QStringLiteral(SIFROVANIE_XDOTOOL), key});
    return hold;
}

// Both cores of a two-core machine kept busy, as on a loaded desktop: the program then reads the
// X server's events late, a few at a time.
class BusyCores {
public:
    BusyCores() {
        for (int i = 0; i < 2; ++i) {
            auto& loop = m_loops.emplace_back(std::make_unique<QProcess>());
            loop->start(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
    }
    ~BusyCores() {
        for (const auto& loop : m_loops) {
            loop->kill();
            loop->waitForFinished();
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

QString focused() {
    const QWidget* widget = QApplication::focusWidget();
    return widget != nullptr ? widget->objectName() : QString();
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
    void heldKeyClicksOnce_data();
    void heldKeyClicksOnce();
    void heldEnterOnMessage();
    void onlyCloseAsked();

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

void WindowX11Test::heldKeyClicksOnce_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("whileHeld"); // the ciphertext while the key is down

    QTest::newRow("Enter, on press") << "Return"
                                     << "B";
    QTest::newRow("keypad Enter, on press") << "KP_Enter"
                                            << "B";
    QTest::newRow("Space, on release") << "space"
                                       << "";
}

void WindowX11Test::heldKeyClicksOnce() {
    QFETCH(QString, key);
    QFETCH(QString, whileHeld);

    pressKeys({"a", "Tab", "b", "Tab"});
    QTRY_COMPARE(focused(), QStringLiteral("cmdSifrovat"));
    {
        const BusyCores busy;
        keyTo("keydown", key);
        QTest::qWait(1000); // dozens of repeats
        QCOMPARE(text("txtSifr"), whileHeld);
        keyTo("keyup", key);
        QTRY_COMPARE(text("txtSifr"), QStringLiteral("B"));
        QTest::qWait(300); // a second click would come with the last repeats
    }
    QCOMPARE(text("txtSifr"), QStringLiteral("B"));
    QCOMPARE(focused(), QStringLiteral("cmdSifrovat"));
}

void WindowX11Test::heldEnterOnMessage() {
    // Šifrovať with an empty plaintext: a held Enter brings the message once and leaves it up;
    // Enter held on the message closes it and then types nothing into the plaintext box, where
    // the command puts the focus.
    pressKeys({"Tab", "Tab"});
    QTRY_COMPARE(focused(), QStringLiteral("cmdSifrovat"));
    const BusyCores busy;
    int messages = 0;
    QPointer<QMessageBox> last;
    QString message;
    bool upAfterHold = false;
    std::unique_ptr<QProcess> hold = holdKey(QStringLiteral("Return"));
    QTimer watch; // the message runs its own event loop: watched from a timer inside it
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box != last) {
            ++messages;
            last = box;
            message = box->text();
        }
        if (!upAfterHold && hold->state() == QProcess::NotRunning && box != nullptr &&
            hasKeyboard(box)) {
            upAfterHold = true;
            hold = holdKey(QStringLiteral("Return"));
        }
    });
    watch.start();
    QTRY_VERIFY2_WITH_TIMEOUT(hold->state() == QProcess::NotRunning && upAfterHold,
                              "the message did not stay up for the second Enter", 15000);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QTest::qWait(300); // what the last repeats would type
    QCOMPARE(messages, 1);
    QCOMPARE(message, qstr(expected::emptyPlaintext));
    QCOMPARE(text("txtOtv"), QString());
    QCOMPARE(focused(), QStringLiteral("txtOtv"));
}

void WindowX11Test::onlyCloseAsked() {
    // What the window asks of the window manager, read as a window manager reads it. openbox
    // draws minimise and maximise buttons whatever it is asked; xfwm4 and metacity draw Close
    // alone.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(m_window->winId()),
                 QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY(xprop.waitForFinished());
    const QString answer = QString::fromLocal8Bit(xprop.readAllStandardOutput());

    const QRegularExpressionMatch motif =
        QRegularExpression(QStringLiteral(R"(_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = ([^\n]*))"))
            .match(answer);
    QVERIFY2(motif.hasMatch(), qPrintable(answer));
    const QStringList fields = motif.captured(1).split(QStringLiteral(", "));
    QVERIFY2(fields.size() >= 3, qPrintable(answer));
    const auto field = [&fields](int i) { return fields[i].toUInt(nullptr, 0); };
    // flags: the functions and the decorations are both given
    QCOMPARE(field(0) & 0x3u, 0x3u);
    // functions: close (0x20) and move (0x04); no "all but these" (0x01), minimise (0x08) or
    // maximise (0x10)
    QCOMPARE(field(1) & (0x01u | 0x04u | 0x08u | 0x10u | 0x20u), 0x04u | 0x20u);
    // decorations: title (0x08); no "all but these" (0x01), minimise (0x20) or maximise (0x40)
    QCOMPARE(field(2) & (0x01u | 0x08u | 0x20u | 0x40u), 0x08u);

    const QRegularExpression size(
        QStringLiteral(R"(program specified (minimum|maximum) size: (\d+) by (\d+))"));
    QStringList sizes;
    for (const QRegularExpressionMatch& match : size.globalMatch(answer)) {
        QCOMPARE(QSize(match.captured(2).toInt(), match.captured(3).toInt()), m_window->size());
        sizes << match.captured(1);
    }
    QCOMPARE(sizes, QStringList({QStringLiteral("minimum"), QStringLiteral("maximum")}));
}

QTEST_MAIN(WindowX11Test)
#include "window_x11_test.moc"
