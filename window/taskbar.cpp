#include "taskbar.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(Q_OS_WIN)
#include <QWindow>
#elif defined(SIFROVANIE_X11)
#include "x11_atom.h"

#include <array>
#include <cstdint>
#endif

namespace {
#if defined(Q_OS_WIN)
// Windows gives no taskbar button to a window that has an owner; the owner is never shown.
void giveOwner(QWidget& window) {
    auto* owner = new QWidget(nullptr, Qt::Window);
    owner->winId();
    window.setParent(owner, window.windowFlags() | Qt::Window);
    QObject::connect(&window, &QObject::destroyed, owner, &QObject::deleteLater);
    window.winId();
    // Qt counts an owned window as a secondary one, so closing it would not end the program.
    QObject::connect(window.windowHandle(), &QWindow::visibleChanged, qGuiApp, [](bool visible) {
        if (!visible) {
            QCoreApplication::quit();
        }
    });
}
#elif defined(SIFROVANIE_X11)
// Window managers leave a window with _NET_WM_STATE_SKIP_TASKBAR out of the taskbar. Qt merges
// a state set on the not yet mapped window into the states it sets itself when it shows it.
void skipTaskbar(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    // To the window manager it is a dialog, as its fixed frame says: openbox gives the keyboard
    // to no normal window kept off the taskbar, neither when it appears nor when a message box
    // over it closes, but it does to a dialog.
    window.setWindowFlag(Qt::Dialog);
    const auto id = static_cast<xcb_window_t>(window.winId()); // creates the native window
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> skip = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                            internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(skip.size()), skip.data());
    xcb_flush(connection);
}
#endif
} // namespace

void keepOffTaskbar(QWidget& window) {
#if defined(Q_OS_WIN)
    giveOwner(window);
#elif defined(SIFROVANIE_X11)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        skipTaskbar(window);
    }
#else
    Q_UNUSED(window);
#endif
}
