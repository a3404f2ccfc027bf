#pragma once

#include <QLineEdit>

class WindowServices;

// The key box: every character that reaches it from the keyboard or an input method passes
// filterKeyChar before it is inserted. Editing keys and the context menu work as in any
// QLineEdit.
class KeyBox : public QLineEdit {
    Q_OBJECT
public:
    KeyBox(WindowServices& services, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // What the filter lets through of the typed text, each character as the filter turns it.
    QString filtered(const QString& typed);

    WindowServices& m_services;
};
