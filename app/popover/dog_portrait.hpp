#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

namespace yipp {

// The dog's picture in the popover header, centred in a fixed frame. Pixel art is enlarged
// without smoothing so its pixels stay crisp.
class DogPortrait : public QWidget {
public:
    static constexpr QSize frame{64, 48};

    explicit DogPortrait(QWidget* parent = nullptr);

    // `displaySize` is where the picture fits in the frame, in points.
    void setPortrait(const QImage& image, QSizeF displaySize, bool pixelArt);
    QRectF pictureRect() const;
    bool isPixelArt() const { return pixelArt_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QSizeF displaySize_;
    bool pixelArt_ = false;
};

}  // namespace yipp
