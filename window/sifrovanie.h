#pragma once

#include "widget_services.h"
#include "window_logic.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QToolButton;

// The program's only window: a thin view over the commands of the window logic. A button click
// reads the boxes that its command reads, runs the command and writes back the fields it changed.
class Sifrovanie : public QWidget {
    Q_OBJECT
public:
    explicit Sifrovanie(QWidget* parent = nullptr);

    QWidget* box(Field field) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Returns the labels that name a box, with the box each names.
    std::vector<std::pair<QLabel*, Field>> addLabels();
    void addBoxes();
    void addButtons();
    QToolButton* addButton(const char* name, const QString& caption, const QRect& geometry,
                           const QIcon& icon, Command command);

    // A change to one box, its text already converted for the box.
    struct BoxWrite {
        Field field;
        bool append; // the text goes after what the box holds; otherwise it replaces it
        QString text;
    };

    QString boxText(Field field) const;
    std::u32string fieldText(Field field) const;
    bool isMultiLine(Field field) const;
    BoxWrite replacement(Field field, std::u32string_view text) const;
    void write(BoxWrite change);
    void run(Command command);

    QPixmap m_sky;
    WidgetServices m_services;
    std::array<QWidget*, allFields.size()> m_boxes{}; // indexed by Field
};
