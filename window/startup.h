#pragma once

#include <memory>

class QCoreApplication;
class Sifrovanie;

// Qt's own texts (context menus, the message box's button) in Slovak, from Qt's translations,
// and Slovak as the default locale.
void useSlovak(QCoreApplication& app);

// Builds the window as the program shows it: off the taskbar, centred on the screen, shown.
std::unique_ptr<Sifrovanie> showMainWindow();
