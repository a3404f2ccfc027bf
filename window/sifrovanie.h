#pragma once

#include "widget_services.h"
#include "window_logic.h"

#include <QPixmap>
#include <QWidget>

class KeyBox;
class QLineEdit;
class TextBox;
class QToolButton;

// The program's only window: a thin view over the commands of the window logic. A button click
// reads the five boxes, runs the button's command and writes back the fields it changed.
class Sifrovanie : public QWidget {
    Q_OBJECT
public:
    explicit Sifrovanie(QWidget* parent = nullptr);

    QWidget* box(Field field) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addLabels();
    void addBoxes();
    void addButtons();
    QToolButton* addButton(const char* name, const QString& caption, const QRect& geometry,
                           const QIcon& icon, Command command);

    WindowFields fields() const;
    std::u32string fieldText(Field field) const;
    void writeField(Field field, const std::u32string& before, const std::u32string& after);
    void run(Command command);

    QPixmap m_sky;
    WidgetServices m_services;
    TextBox* m_txtOtv = nullptr;
    KeyBox* m_txtKey = nullptr;
    TextBox* m_txtSifr = nullptr;
    QLineEdit* m_txtPocetZnakov = nullptr;
    TextBox* m_txtZnaky = nullptr;
};
