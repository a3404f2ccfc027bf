#include "program_info.h"
#include "sifrovanie.h"
#include "startup.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // Held until the process ends: the installer and the uninstaller find it and ask the user to
    // close the program before they replace or remove its files.
    CreateMutexW(nullptr, FALSE, SIFROVANIE_RUNNING_MUTEX);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(SIFROVANIE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("sifrovanie"));
    useSlovak(app);
    const auto window = showMainWindow();
    return QApplication::exec();
}
