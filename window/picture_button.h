#pragma once

#include <QToolButton>

// A push button in the graphical style of the original form: the 32 x 32 picture centred at the
// top and the caption centred along the bottom. QToolButton's own under-icon layout leaves the
// caption too little height in a 49-pixel button, which cuts off the caron of "Š".
class PictureButton : public QToolButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
