#include "sifrovanie.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    restartWithHugePages(argv);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("sifrovanie"));
    useSlovak(app);
    const auto window = showMainWindow();
    return QApplication::exec();
}
