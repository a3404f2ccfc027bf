#include "startup.h"

#include "sifrovanie.h"
#include "taskbar.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

void useSlovak(QCoreApplication& app) {
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    QLocale::setDefault(slovak);
    auto* translator = new QTranslator(&app);
    if (translator->load(slovak, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator; // Qt's English texts then; the program's own are Slovak anyway
    }
}

std::unique_ptr<Sifrovanie> showMainWindow() {
    auto window = std::make_unique<Sifrovanie>();
    keepOffTaskbar(*window);
    QRect geometry = window->rect();
    geometry.moveCenter(window->screen()->availableGeometry().center());
    window->setGeometry(geometry); // the client area; the frame is not known before it is shown
    window->show();
    return window;
}
