#include "frame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(SIFROVANIE_X11)
#include "x11_atom.h"

#include <QtMath>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#endif

namespace {
#if defined(SIFROVANIE_X11)
using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

Reply property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
               std::uint32_t length) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, name, type, 0, length);
    return Reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
}

bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t what) {
    const Reply supported =
        property(connection, root, internAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    if (!supported || supported->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, what) != atoms + count;
}

// An X11 window gets its frame from the window manager once it is mapped; asked with
// _NET_REQUEST_FRAME_EXTENTS, the window manager writes the frame it will give into
// _NET_FRAME_EXTENTS beforehand. Its answer comes as a property change, which Qt's own event
// queue takes in, so the property is read until it is there.
QMargins askWindowManager(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId()); // creates the native window
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!geometry || request == XCB_ATOM_NONE ||
        !windowManagerSupports(connection, geometry->root, request)) {
        return {};
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
    // A window manager answers within milliseconds; one that claims the request and never
    // answers costs this much once, and the window is then centred without its frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    do {
        const Reply reply = property(connection, id, extents, XCB_ATOM_CARDINAL, 4);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            // left, right, top, bottom, in the screen's pixels
            const auto* sides =
                static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            const qreal ratio = window.devicePixelRatio();
            const auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
            return QMargins(logical(sides[0]), logical(sides[2]), logical(sides[1]),
                            logical(sides[3]));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}
#endif
} // namespace

QMargins expectedFrame(QWidget& window) {
#if defined(SIFROVANIE_X11)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return askWindowManager(window);
    }
#endif
    // Elsewhere (Windows) the frame follows from the window's style as soon as it is created.
    window.winId();
    return window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
}
