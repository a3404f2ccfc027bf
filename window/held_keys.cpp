#include "held_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#if defined(SIFROVANIE_X11)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

// Whether the key is down on the keyboard now, which a release that is only a repeat does not
// change. Asked of the X server; elsewhere (Windows) repeats come marked, and a key whose
// release is not marked is up.
bool isDownNow(quint32 scanCode) {
#if defined(SIFROVANIE_X11)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && scanCode < 256) {
        xcb_connection_t* connection = x11->connection();
        const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
        return keymap && (keymap->keys[scanCode / 8] & (1u << (scanCode % 8))) != 0;
    }
#endif
    Q_UNUSED(scanCode);
    return false;
}

class HeldKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Key events go to a window first, which hands them to its focus widget.
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !receiver->isWindowType()) {
            return false;
        }
        auto* window = static_cast<QWindow*>(receiver);
        auto* key = static_cast<QKeyEvent*>(event);
        return event->type() == QEvent::KeyPress ? pressed(window, key) : released(window, key);
    }

private:
    struct Key {
        QPointer<QWindow> window; // where it was pressed
        bool down = false;
        quint64 releasedAt = 0; // the time of the last release seen, a repeat's or not
    };

    // True: the event is taken, whether a repeat in its place or nothing goes on.
    bool pressed(QWindow* window, QKeyEvent* event) {
        const auto key = m_keys.find(keyOf(event));
        const bool known = key != m_keys.end();
        // A repeat's press has the time of the release before it, even when that release was
        // taken for the key going up. Whether the key is still down says nothing here: a window
        // blocked by a message gets no release, so the key may have gone up unseen.
        const bool repeat = event->isAutoRepeat() || (known && event->timestamp() != 0 &&
                                                      event->timestamp() == key->releasedAt);
        if (!repeat) {
            m_keys.insert(keyOf(event), Key{window, true, 0});
            return false;
        }
        if (!known || key->window != window) {
            return true; // held since before, or since another window had the keyboard
        }
        return passAsRepeat(window, event);
    }

    bool released(QWindow* window, QKeyEvent* event) {
        const auto key = m_keys.find(keyOf(event));
        if (key == m_keys.end()) {
            return false; // pressed before the program saw it: nothing to hold back
        }
        key->releasedAt = event->timestamp();
        if (!key->down) {
            return true; // a late repeat of a key that is up already
        }
        const bool stillDown = event->isAutoRepeat() || isDownNow(event->nativeScanCode());
        key->down = stillDown;
        if (key->window != window) {
            return true;
        }
        return stillDown ? passAsRepeat(window, event) : false;
    }

    // The key's place on the keyboard; its Qt key where the platform gives no place.
    static quint64 keyOf(const QKeyEvent* event) {
        return event->nativeScanCode() != 0 ? event->nativeScanCode()
                                            : (quint64(1) << 32) | quint32(event->key());
    }

    static bool passAsRepeat(QWindow* window, QKeyEvent* event) {
        if (event->isAutoRepeat()) {
            return false;
        }
        QKeyEvent repeat(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), event->text(), true,
                         event->count(), event->device());
        repeat.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(window, &repeat);
        event->setAccepted(repeat.isAccepted());
        return true;
    }

    QHash<quint64, Key> m_keys; // by keyOf
};

} // namespace

void actOncePerHeldKey() {
    static QPointer<HeldKeys> installed; // one for the application, however many windows
    if (installed == nullptr) {
        installed = new HeldKeys(qApp);
        qApp->installEventFilter(installed);
    }
}
