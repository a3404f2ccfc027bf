#pragma once

#include "window_logic.h"

class Sifrovanie;

// The services that the commands need, carried out with Qt Widgets on the window.
class WidgetServices final : public WindowServices {
public:
    explicit WidgetServices(Sifrovanie& window);

    void showError(std::u32string_view message) override;
    void setFocus(Field field) override;
    void setWaitCursor(bool on) override;
    void closeWindow() override;

private:
    Sifrovanie& m_window;
};
