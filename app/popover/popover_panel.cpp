#include "app/popover/popover_panel.hpp"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "app/desktop/x11_selection.hpp"
#include "app/desktop/x11_transient_parent.hpp"

namespace yipp {

namespace {

constexpr int backgroundAlpha = 242;  // of 255: lets a little of the desktop through
constexpr int edgeAlpha = 36;
constexpr int shadowStepAlpha = 3;
constexpr int shadowDrop = 2;  // pixels the shadow sits lower than the card

// A compositing manager owns the _NET_WM_CM_S0 selection while it runs.
bool x11Composites() {
    xcb_connection_t* connection = applicationX11Connection();
    return connection != nullptr && selectionOwner(connection, "_NET_WM_CM_S0") != XCB_WINDOW_NONE;
}

}  // namespace

bool PopoverPanel::desktopComposites() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("xcb")) return x11Composites();
    // Wayland always composites; offscreen renders into images that keep their alpha.
    return platform.startsWith(QStringLiteral("wayland")) ||
           platform == QStringLiteral("offscreen");
}

bool PopoverPanel::desktopTilesWindows() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

PopoverPanel::PopoverPanel(bool composited, bool fixedSize)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      composited_(composited),
      fixedSize_(fixedSize),
      card_(new QWidget(this)) {
    if (composited_) setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // What a screen reader calls the window; its title stays the program's name.
    setAccessibleName(QStringLiteral("yippYippCPU Panel"));
    card_->installEventFilter(this);
}

void PopoverPanel::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Qt writes the property again on every show.
    if (visible) dropHiddenTransientParent(*this);
}

void PopoverPanel::setContent(QWidget* content, QSize size) {
    content->setParent(card_);
    content->move(0, 0);
    content->resize(size);
    // Changing a widget's parent hides it, so it has to be shown again.
    content->show();
}

void PopoverPanel::resizeContent(QSize size) {
    // Only direct children are contents; their own inner widgets are left to their layouts. A
    // hidden earlier content keeps its size.
    for (QWidget* content : card_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!content->isHidden()) content->resize(size);
    }
}

void PopoverPanel::setCardGeometry(const QRect& card) {
    const int edge = margin();
    // With the 12 pixel margin, a 380 by 500 card at (100, 50) gives a 404 by 524 window at (88,
    // 38), with the card at (12, 12) inside it.
    const QRect window = card.adjusted(-edge, -edge, edge, edge);
    // The fixed size goes first: setGeometry is bounded by the least and greatest sizes, so the
    // limits of the previous size would hold the window back.
    if (fixedSize_) setFixedSize(window.size());
    setGeometry(window);
    card_->setGeometry(edge, edge, card.width(), card.height());
    // Without a compositor the corners cannot be see-through, so the window itself is cut round.
    if (!composited_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, card.width(), card.height()), cornerRadius, cornerRadius);
        // The margin is zero here, so the card's coordinates and the window's are the same.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    update();
}

QRect PopoverPanel::cardGeometry() const {
    return QRect(mapToGlobal(card_->pos()), card_->size());
}

void PopoverPanel::paintShadow(QPainter& painter, const QRectF& card) {
    painter.setPen(Qt::NoPen);
    // Each pass fills a whole rounded rectangle, not just a ring, so the faint layers add up
    // towards the card: 1 layer at the outer rim, 12 next to the card.
    for (int spread = shadowMargin; spread > 0; --spread) {
        QPainterPath ring;
        ring.addRoundedRect(
            card.adjusted(-spread, -spread + shadowDrop, spread, spread + shadowDrop),
            cornerRadius + spread, cornerRadius + spread);
        painter.fillPath(ring, QColor(0, 0, 0, shadowStepAlpha));
    }
}

void PopoverPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards centres the one pixel edge line on whole pixels, which keeps it crisp
    // and inside the card.
    const QRectF card = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (composited_) paintShadow(painter, card);
    QColor background = palette().color(QPalette::Window);
    if (composited_) background.setAlpha(backgroundAlpha);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlpha(edgeAlpha);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(background);
    painter.drawPath(shape);
}

void PopoverPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Qt's own handler would close a pop-up on Escape. Returning early leaves the closing to
        // whoever listens to cancelled.
        event->accept();
        emit cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit hidden();
}

bool PopoverPanel::eventFilter(QObject* watched, QEvent* event) {
    // A content without a layout of ours above it asks its parent, the card, to lay out again.
    if (watched == card_ && event->type() == QEvent::LayoutRequest) emit contentResizeRequested();
    return QWidget::eventFilter(watched, event);
}

}  // namespace yipp
