#include "picture_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(false); // a raised bevel, as a push button has
    setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void PictureButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);

    // The bevel and the focus frame from the style, then picture and caption on top.
    QStyleOptionToolButton bevel = option;
    bevel.text.clear();
    bevel.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, bevel);

    QRect inner = rect().adjusted(2, 2, -2, -2);
    if (isDown() || isChecked()) {
        inner.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const QPixmap picture =
        icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    QRect captionRect = inner;
    if (!picture.isNull()) {
        const int captionHeight = fontMetrics().height();
        captionRect.setTop(inner.bottom() + 1 - captionHeight);
        const QRect pictureRect(inner.left(), inner.top(), inner.width(), iconSize().height());
        painter.drawItemPixmap(pictureRect, Qt::AlignHCenter | Qt::AlignTop, picture);
    }
    // Not clipped to its line: the caron of "Š" rises above the ascent of some fonts (Tahoma,
    // Windows' dialog font under Wine) and would be cut off.
    painter.drawItemText(captionRect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip,
                         palette(), isEnabled(), text(), QPalette::ButtonText);
}
