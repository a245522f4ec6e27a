#include "app/dog/skin_image.hpp"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace yipp {
namespace {

// Serves a tray frame's drawn sizes: each size asked for gets the largest drawing that fits,
// centred on a clear square of that size.
class TrayIconEngine final : public QIconEngine {
public:
    explicit TrayIconEngine(std::vector<QImage> sizes) : sizes_(std::move(sizes)) {}

    QIconEngine* clone() const override { return new TrayIconEngine(sizes_); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> result;
        for (const QImage& drawn : sizes_) result.append(drawn.size());
        return result;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        drawCentred(painter, QRect(QPoint(0, 0), size));
        painter.end();
        return QPixmap::fromImage(canvas);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        drawCentred(*painter, rect);
    }

private:
    // The largest drawing whose square fits in `size`; the smallest when none fits.
    const QImage& largestFitting(const QSize& size) const {
        const QImage* best = &sizes_.front();
        for (const QImage& drawn : sizes_) {
            if (drawn.width() <= size.width() && drawn.height() <= size.height()) best = &drawn;
        }
        return *best;
    }

    void drawCentred(QPainter& painter, const QRect& rect) const {
        const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
        const QSize devicePixels = (QSizeF(rect.size()) * ratio).toSize();
        QImage drawn = largestFitting(devicePixels);
        drawn.setDevicePixelRatio(ratio);
        // Offsets in whole device pixels, so no pixel of the drawing straddles two.
        const int dx = (devicePixels.width() - drawn.width()) / 2;
        const int dy = (devicePixels.height() - drawn.height()) / 2;
        painter.drawImage(QPointF(rect.x() + dx / ratio, rect.y() + dy / ratio), drawn);
    }

    std::vector<QImage> sizes_;
};

}  // namespace

QIcon makeIcon(const SkinImage& image) {
    QIcon icon = image.traySizes.empty() ? QIcon(QPixmap::fromImage(image.pixels))
                                         : QIcon(new TrayIconEngine(image.traySizes));
    icon.setIsMask(image.isTemplate);
    return icon;
}

}  // namespace yipp
