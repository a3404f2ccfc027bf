#include "picture_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(false); // a raised bevel, as a push button has
    setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QSize PictureButton::sizeHint() const {
    QStyleOptionButton option;
    option.initFrom(this);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QSize frame = size() - contents.size();
    const QFontMetrics metrics = fontMetrics();
    const int caption = metrics.boundingRect(text()).width() + 2;
    const QSize picture = icon().isNull() ? QSize(0, 0) : iconSize();
    return QSize(std::max(caption, picture.width()) + frame.width(),
                 picture.height() + metrics.height() + frame.height());
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // Enter clicks the focused button, as it does on Windows; Qt's own buttons take only Space.
    // A held key clicks once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat()) {
            click();
        }
        return;
    }
    QToolButton::keyPressEvent(event);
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
