#pragma once

#include <QRect>
#include <QWidget>

namespace yipp {

// The window under the dog: a frameless pop-up with a rounded, translucent card and, where a
// compositor can blend it, a soft shadow around the card. The content sits at the card's top
// left at its own size; a card shorter than the content cuts it at the bottom, never the top.
// As a pop-up it takes the pointer and keyboard while open and Qt closes it on a click outside.
class PopoverPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 12;
    static constexpr int shadowMargin = 12;  // around the card, only when composited

    // `composited`: the desktop blends translucent windows, so corners and shadow can be soft.
    // `fixedSize`: the window's least and greatest sizes follow its size, so a tiling
    // compositor floats it at that size instead of tiling it.
    explicit PopoverPanel(bool composited, bool fixedSize = false);

    // Whether translucent windows are blended on this desktop.
    static bool desktopComposites();
    // Whether the panel needs a fixed size to float: as a native Wayland client, where a tiling
    // compositor such as sway tiles a parentless window unless its size cannot change.
    static bool desktopTilesWindows();

    // The panel takes the content; an earlier content is left to its owner.
    void setContent(QWidget* content, QSize size);
    void resizeContent(QSize size);
    // The card, the visible panel, in global coordinates.
    void setCardGeometry(const QRect& card);
    QRect cardGeometry() const;
    QWidget& card() const { return *card_; }
    bool isComposited() const { return composited_; }
    bool hasFixedSize() const { return fixedSize_; }
    int margin() const { return composited_ ? shadowMargin : 0; }

    // Shows or hides; a shown panel names no hidden transient parent to the window manager.
    void setVisible(bool visible) override;

signals:
    void cancelled();               // Escape
    void hidden();                  // hidden for whatever reason
    void contentResizeRequested();  // the content asked for another size

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintShadow(QPainter& painter, const QRectF& card);

    bool composited_;
    bool fixedSize_;
    QWidget* card_;
};

}  // namespace yipp
