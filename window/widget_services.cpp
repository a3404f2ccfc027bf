#include "widget_services.h"

#include "text_conversion.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <utility>

WidgetServices::WidgetServices(QWidget& window, std::function<QWidget*(Field)> box)
    : m_window(window), m_box(std::move(box)) {}

void WidgetServices::showError(std::u32string_view message) {
    restoreHeldCursors();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Chyba"), toLineText(message),
                    QMessageBox::Ok, &m_window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The keyboard goes back to the window whatever the window manager does when the box closes:
    // openbox gives it to no window that is kept off the taskbar, so the next keys went nowhere.
    m_window.activateWindow();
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
