/*
 * Renders a skin's portrait for one mood and shows it above a caption. The picture stays empty
 * until display() is called, which renders at the widget's pixel ratio, keeps the image for
 * image() and gives the label a pixmap of it. render() depends on no widget, only on the skin, the
 * mood and a ratio.
 */
#include "app/settings/mood_preview.hpp"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

#include "app/settings/settings_style.hpp"

namespace yipp {

MoodPreview::MoodPreview(DogMood mood, QWidget* parent)
    : QWidget(parent), mood_(mood), picture_(new QLabel(this)) {
    picture_->setFixedSize(frame.toSize());
    picture_->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(caption(mood), this);
    name->setAlignment(Qt::AlignHCenter);
    SettingsStyle::makeCaption(name);
    SettingsStyle::makeSecondary(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(picture_, 0, Qt::AlignHCenter);
    layout->addWidget(name, 0, Qt::AlignHCenter);
}

void MoodPreview::display(Skin& skin) {
    image_ = render(skin, mood_, devicePixelRatioF());
    picture_->setPixmap(QPixmap::fromImage(image_));
}

QImage MoodPreview::render(Skin& skin, DogMood mood, double devicePixelRatio) {
    const SkinImage& portrait = skin.portrait(mood);
    const QSizeF size = skin.displaySize(portrait, fitting);
    // At a ratio of 2 the 56 × 40 frame takes 112 × 80 pixels. Setting the ratio on the image lets
    // the painter below go on working in points.
    QImage image((frame * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !skin.isPixelArt());
    // A portrait 40 points wide and 40 high starts at (8, 0).
    const QPointF corner((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2);
    painter.drawImage(QRectF(corner, size), portrait.pixels);
    return image;
}

QString MoodPreview::caption(DogMood mood) {
    QString name =
        QString::fromUtf8(toString(mood).data(), static_cast<qsizetype>(toString(mood).size()));
    // An empty string has no first character to index.
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

}  // namespace yipp
