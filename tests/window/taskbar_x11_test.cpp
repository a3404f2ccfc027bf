// On X11 the window asks the window manager to leave it out of the taskbar: the state must be on
// the window once Qt has shown it, since Qt writes _NET_WM_STATE itself when it maps a window.
// It is a dialog to the window manager, which openbox gives the keyboard where it would not give
// it to a normal window off the taskbar.

#include "window_fixture.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
} // namespace

class TaskbarX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hints_data();
    void hints();
};

void TaskbarX11Test::initTestCase() {
    support::WindowFixture::initTestCase();
}

void TaskbarX11Test::hints_data() {
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("value"); // one of the atoms it holds
    QTest::newRow("off the taskbar")
        << QByteArray("_NET_WM_STATE") << QByteArray("_NET_WM_STATE_SKIP_TASKBAR");
    QTest::newRow("a dialog") << QByteArray("_NET_WM_WINDOW_TYPE")
                              << QByteArray("_NET_WM_WINDOW_TYPE_DIALOG");
}

void TaskbarX11Test::hints() {
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, value);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server (run under xvfb-run)");
    }
    support::WindowFixture window;
    window.open(support::WindowFixture::Wait::Exposed);
    if (QTest::currentTestFailed()) {
        return;
    }

    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()),
                         atom(connection, property.constData()), XCB_ATOM_ATOM, 0, 64);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    QVERIFY(reply != nullptr);
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    const xcb_atom_t wanted = atom(connection, value.constData());
    QVERIFY(wanted != XCB_ATOM_NONE);
    QVERIFY(std::find(atoms, atoms + count, wanted) != atoms + count);
}

QTEST_MAIN(TaskbarX11Test)
#include "taskbar_x11_test.moc"
