#include "widget_services.h"

#include "sifrovanie.h"
#include "text_conversion.h"

#include <QApplication>
#include <QMessageBox>

WidgetServices::WidgetServices(Sifrovanie& window) : m_window(window) {}

void WidgetServices::showError(std::u32string_view message) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Chyba"), toLineText(message),
                    QMessageBox::Ok, &m_window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void WidgetServices::setFocus(Field field) {
    m_window.box(field)->setFocus(Qt::OtherFocusReason);
}

void WidgetServices::setWaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void WidgetServices::closeWindow() {
    m_window.close();
}
