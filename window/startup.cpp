#include "startup.h"

#include "sifrovanie.h"
#include "taskbar.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#endif

void restartWithHugePages(char* argv[]) {
    // Every command reads the boxes into fresh buffers of several bytes a character, and on
    // machines where a page fault is slow (about 10 us on a virtual machine here) faulting in
    // 4 KB pages costs more than the command: about 0.5 s of the 0.6 s that clearing boxes of
    // 10,000,000 characters took. Huge pages take 512 times fewer faults. glibc reads the setting
    // only when a process starts (from version 2.35; older ones ignore it).
#if defined(__linux__) && defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr) {
        return;
    }
    std::string wanted = tunables != nullptr ? std::string(tunables) + ":" : std::string();
    wanted += "glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) == 0) {
        execv("/proc/self/exe", argv);
    }
    // Not restarted: the program runs on with the pages it has.
#else
    (void)argv;
#endif
}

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
