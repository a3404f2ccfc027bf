#pragma once

#include "window_logic.h"

#include <functional>

class QWidget;

// The services that the commands need, carried out with Qt Widgets on the window.
class WidgetServices final : public WindowServices {
public:
    // The window that message boxes belong to and that closes; box finds a field's control.
    WidgetServices(QWidget& window, std::function<QWidget*(Field)> box);

    void showError(std::u32string_view message) override;
    void setFocus(Field field) override;
    void setWaitCursor(bool on) override;
    void closeWindow() override;

    // While it lives, a command switching the wait cursor off leaves it on until the window has
    // written the command's results into its boxes, which takes long for a long text; a
    // message box still comes up with the normal pointer.
    class WaitCursorUntilWritten {
    public:
        explicit WaitCursorUntilWritten(WidgetServices& services);
        ~WaitCursorUntilWritten();
        WaitCursorUntilWritten(const WaitCursorUntilWritten&) = delete;
        WaitCursorUntilWritten& operator=(const WaitCursorUntilWritten&) = delete;

    private:
        WidgetServices& m_services;
    };

private:
    void takeKeyboardBack();
    void restoreHeldCursors();

    QWidget& m_window;
    std::function<QWidget*(Field)> m_box;
    bool m_holdCursor = false;
    int m_heldCursors = 0; // wait cursors a command has switched off that are still shown
};
