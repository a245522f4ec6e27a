#include "app/dog/status_item_controller.hpp"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <utility>

#include "app/dog/plain_tooltip.hpp"

namespace yipp {
namespace {

// The test Qt makes before it exports the icon as a StatusNotifierItem.
bool statusNotifierHostRegistered() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);  // a tray comes with the desktop; we never start one
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

StatusItemDesktop withDefaults(StatusItemDesktop desktop) {
    if (!desktop.trayAvailable)
        desktop.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!desktop.pointer) desktop.pointer = [] { return QCursor::pos(); };
    if (!desktop.markupHost) desktop.markupHost = statusNotifierHostRegistered;
    return desktop;
}

}  // namespace

StatusItemController::StatusItemController(Timers& timers, Logger log, StatusItemDesktop desktop,
                                           QObject* parent)
    : QObject(parent),
      menu_(std::make_unique<QMenu>()),
      log_(std::move(log)),
      desktop_(withDefaults(std::move(desktop))),
      trayWait_(timers) {
    if (!desktop_.controlHeld) desktop_.controlHeld = [this] { return controlHeldAtClick(); };
    connect(&tray_, &QSystemTrayIcon::activated, this, &StatusItemController::clicked);
    connect(menu_.get(), &QMenu::aboutToShow, this, &StatusItemController::refillMenu);
    if (desktop_.trayAvailable()) {
        trayFound_ = true;
        return;
    }
    log_.info("no system tray yet; waiting for one");
    trayWait_.start(trayPollInterval, trayPollInterval / 10, [this] { lookForTray(); });
}

void StatusItemController::setMenuProvider(MenuProvider menuProvider) {
    menuProvider_ = std::move(menuProvider);
    if (!menuProvider_) {
        tray_.setContextMenu(nullptr);
        menu_->hide();
        clearMenu();
        return;
    }
    // Filled once now as well, so a host that reads the menu without announcing it first
    // still finds the items.
    refillMenu();
    tray_.setContextMenu(menu_.get());
}

std::optional<QRect> StatusItemController::anchorRect() const {
    if (!tray_.isVisible()) return std::nullopt;
    const QRect geometry = tray_.geometry();
    if (!geometry.isEmpty()) return geometry;
    if (!clickPoint_) return std::nullopt;
    return QRect(*clickPoint_, QSize(1, 1));
}

void StatusItemController::setDescription(const QString& text) {
    if (!markupHost_) markupHost_ = desktop_.markupHost();
    const QString shown = *markupHost_ ? markupSafeText(text) : plainToolTip(text);
    // The shell describes the dog on every tick; a StatusNotifierItem host hears of each change.
    if (tray_.toolTip() == shown) return;
    tray_.setToolTip(shown);
}

void StatusItemController::setImage(const SkinImage& image) {
    tray_.setIcon(makeIcon(image));
    hasImage_ = true;
    showIfReady();
}

void StatusItemController::clicked(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            clickPoint_ = clickPosition();
            popUpMenu();
            return;
        case QSystemTrayIcon::Trigger:
            clickPoint_ = clickPosition();
            if (desktop_.controlHeld()) {
                popUpMenu();
            } else {
                emit leftClicked();
            }
            return;
        default:
            return;  // double and middle clicks mean nothing to the dog
    }
}

// Called only after a click, which remembered the pointer.
void StatusItemController::popUpMenu() {
    // An XEmbed tray has already popped the attached menu up by the time it reports the click.
    if (!menuProvider_ || menu_->isVisible()) return;
    menu_->popup(*clickPoint_);
}

void StatusItemController::refillMenu() {
    clearMenu();
    if (menuProvider_) menuProvider_(*menu_);
}

void StatusItemController::clearMenu() {
    menu_->clear();
    // clear() leaves submenus alive as children; each fill makes new ones.
    for (QMenu* submenu : menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete submenu;
}

bool StatusItemController::controlHeldAtClick() const {
    // An XEmbed tray (the one that knows the icon's geometry) delivers the click to our own
    // window, and its modifiers are the application's latest; an activation over D-Bus carries
    // none, so the display server is asked for the keys held now.
    const Qt::KeyboardModifiers modifiers = tray_.geometry().isEmpty()
                                                ? QGuiApplication::queryKeyboardModifiers()
                                                : QGuiApplication::keyboardModifiers();
    return (modifiers & Qt::ControlModifier) != 0;
}

void StatusItemController::lookForTray() {
    if (!desktop_.trayAvailable()) return;
    trayWait_.stop();
    trayFound_ = true;
    showIfReady();
    emit trayAppeared();
}

void StatusItemController::showIfReady() {
    // Shown only into a tray that exists: a tray icon shown too early never docks later.
    if (!trayFound_ || !hasImage_ || tray_.isVisible()) return;
    tray_.show();
    // On a StatusNotifierItem host the click's position comes with the click.
    if (sniClicks_.install()) log_.info("tray clicks carry their position");
}

// Where the host said the click was, else where the pointer is now. On Wayland only the host
// knows: the pointer over the host's panel is out of this app's sight.
QPoint StatusItemController::clickPosition() {
    if (const auto click = sniClicks_.takeClick()) return *click;
    return desktop_.pointer();
}

}  // namespace yipp
