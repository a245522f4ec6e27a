/*
 * Draws an icon through the given function and keeps each result by width, height and mode.
 * Painting and size queries share one lookup, so whichever comes first does the drawing.
 */
#include "app/dog/self_caching_icon_engine.hpp"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace yipp {

SelfCachingIconEngine::SelfCachingIconEngine(Draw draw, QList<QSize> sizes)
    : draw_(std::move(draw)), sizes_(std::move(sizes)) {}

QPixmap SelfCachingIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) {
    // A missing key inserts a null pixmap, so a draw that yields null is tried again on the next
    // request.
    QPixmap& kept = (*drawn_)[{size.width(), size.height(), mode}];
    if (!kept.isNull()) return kept;
    kept = draw_(size);
    // Disabled, active and selected looks come from the style, as for any other icon.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (mode != QIcon::Normal && application && !kept.isNull()) {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, kept, &option);
        // With no styled version, the normal picture stays under this mode's key.
        if (!styled.isNull()) kept = styled;
    }
    return kept;
}

QSize SelfCachingIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // Measures the picture actually drawn, which may differ from the size asked for.
    return pixmap(size, mode, state).size();
}

void SelfCachingIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                  QIcon::State state) {
    const qreal ratio = painter->device()->devicePixelRatio();
    // A 16 by 16 rect at ratio 2 asks for a 32 by 32 picture.
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QList<QSize> SelfCachingIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return sizes_;
}

QIconEngine* SelfCachingIconEngine::clone() const {
    return new SelfCachingIconEngine(*this);  // the icon that asked owns it
}

QString SelfCachingIconEngine::key() const {
    return QStringLiteral("SelfCachingIconEngine");
}

}  // namespace yipp
