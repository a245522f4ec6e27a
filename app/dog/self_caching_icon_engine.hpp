#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace yipp {

// An icon that keeps the pictures it draws to itself. Qt's own icon engines keep theirs in the
// application-wide pixmap cache, whose flush timer then wakes the program once more half a
// minute later, even with no window shown.
class SelfCachingIconEngine final : public QIconEngine {
public:
    // The icon's picture at a size in device pixels, in the normal mode.
    using Draw = std::function<QPixmap(const QSize& size)>;

    // `sizes` are the sizes the icon says it has: none for one that draws any size sharply.
    SelfCachingIconEngine(Draw draw, QList<QSize> sizes);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override { return false; }
    QIconEngine* clone() const override;
    QString key() const override;

private:
    using Drawn = std::map<std::tuple<int, int, QIcon::Mode>, QPixmap>;

    Draw draw_;
    QList<QSize> sizes_;
    std::shared_ptr<Drawn> drawn_ = std::make_shared<Drawn>();  // shared with clones
};

}  // namespace yipp
