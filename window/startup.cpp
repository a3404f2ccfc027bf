#include "startup.h"

#include "frame.h"
#include "held_keys.h"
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
    actOncePerHeldKey();
    auto window = std::make_unique<Sifrovanie>();
    keepOffTaskbar(*window);
    // Centred as a whole, frame included; Qt places the client area inside it.
    const QMargins frame = expectedFrame(*window);
    QRect outer = QRect(QPoint(0, 0), window->size()).marginsAdded(frame);
    outer.moveCenter(window->screen()->availableGeometry().center());
    window->setGeometry(outer.marginsRemoved(frame));
    window->show();
    return window;
}
