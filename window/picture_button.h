#pragma once

#include <QToolButton>

// The window's push button: the 32 x 32 picture centred at the top and the caption centred along
// the bottom. QToolButton's own under-icon layout leaves the
// caption too little height in a 49-pixel button, which cuts off the caron of "Š".
class PictureButton : public QToolButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent);

    // Wide enough for the picture and for the caption inside the style's frame, with a pixel to
    // spare on either side, in the button's font.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
