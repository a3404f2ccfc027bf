#include "widget_services.h"

#include "text_conversion.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

WidgetServices::WidgetServices(QWidget& window, std::function<QWidget*(Field)> box)
    : m_window(window), m_box(std::move(box)) {}

void WidgetServices::showError(std::u32string_view message) {
    restoreHeldCursors();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Chyba"), toLineText(message),
                    QMessageBox::Ok, &m_window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    takeKeyboardBack();
}

void WidgetServices::takeKeyboardBack() {
    // The keyboard goes back to the window once a message box closes, whatever the window system
    // does: some give it to no window (openbox to no normal window kept off the taskbar, Qt's
    // offscreen platform to none), and the next keys went nowhere. The command goes on once the
    // window has it, so that the focus it sets takes effect at once; meanwhile no key or click
    // is handled, so no other command can start.
    if (!m_window.isVisible()) {
        return;
    }
    // Asked even when Qt already counts the window active: on X11 it may not have heard yet that
    // the keyboard went elsewhere.
    m_window.activateWindow();
    if (m_window.isActiveWindow()) {
        return;
    }
    QEventLoop wait;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &wait, [this, &wait] {
        if (m_window.isActiveWindow()) {
            wait.quit();
        }
    });
    // A window manager that refuses leaves the window as it is.
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void WidgetServices::setFocus(Field field) {
    m_box(field)->setFocus(Qt::OtherFocusReason);
}

void WidgetServices::setWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_holdCursor) {
        ++m_heldCursors;
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void WidgetServices::closeWindow() {
    m_window.close();
}

void WidgetServices::restoreHeldCursors() {
    for (; m_heldCursors > 0; --m_heldCursors) {
        QApplication::restoreOverrideCursor();
    }
}

WidgetServices::WaitCursorUntilWritten::WaitCursorUntilWritten(WidgetServices& services)
    : m_services(services) {
    m_services.m_holdCursor = true;
}

WidgetServices::WaitCursorUntilWritten::~WaitCursorUntilWritten() {
    m_services.m_holdCursor = false;
    m_services.restoreHeldCursors();
}
