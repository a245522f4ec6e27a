/*
 * Draws one image centred in a widget of fixed size, scaled to the size given with it, and
 * repaints only when the image, size or scaling mode changes.
 */
#include "app/popover/dog_portrait.hpp"

#include <QPainter>

namespace yipp {

DogPortrait::DogPortrait(QWidget* parent) : QWidget(parent) {
    setFixedSize(frame);
}

void DogPortrait::setPortrait(const QImage& image, QSizeF displaySize, bool pixelArt) {
    if (image == image_ && displaySize == displaySize_ && pixelArt == pixelArt_) return;
    image_ = image;
    displaySize_ = displaySize;
    pixelArt_ = pixelArt;
    update();
}

QRectF DogPortrait::pictureRect() const {
    // A 40 by 30 picture in the 64 by 48 frame starts at (12, 9).
    const QPointF corner((width() - displaySize_.width()) / 2,
                         (height() - displaySize_.height()) / 2);
    return QRectF(corner, displaySize_);
}

void DogPortrait::paintEvent(QPaintEvent*) {
    if (image_.isNull() || displaySize_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !pixelArt_);
    painter.drawImage(pictureRect(), image_);
}

}  // namespace yipp
