#pragma once

#include <memory>

class QCoreApplication;
class Sifrovanie;

// On Linux with glibc, runs the program again with glibc's malloc asked to back large blocks
// with transparent huge pages, unless GLIBC_TUNABLES already says how (glibc.malloc.hugetlb=0
// keeps the plain pages). Call it first thing in main; it returns only when it did not restart.
void restartWithHugePages(char* argv[]);

// Qt's own texts (context menus, the message box's button) in Slovak, from Qt's translations,
// and Slovak as the default locale.
void useSlovak(QCoreApplication& app);

// Builds the window as the program shows it: off the taskbar, centred on the screen, shown.
std::unique_ptr<Sifrovanie> showMainWindow();
