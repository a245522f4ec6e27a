#include "app/dog/status_item_controller.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWindow>
#include <utility>

#include "app/desktop/time/qt_clock.hpp"
#include "app/desktop/tray/click_trust.hpp"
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
    if (!desktop.statusNotifierHost) desktop.statusNotifierHost = statusNotifierHostRegistered;
    if (!desktop.screens) desktop.screens = applicationScreenAreas;
    if (!desktop.uptime) desktop.uptime = [] { return QtClock().uptime(); };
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
        trayFound();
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
        if (dbusMenu_) dbusMenu_->refresh();
        return;
    }
    // Filled once now as well, so a host that reads the menu without announcing it first
    // still finds the items.
    if (dbusMenu_) {
        dbusMenu_->refresh();
        return;
    }
    refillMenu();
    tray_.setContextMenu(menu_.get());
}

void StatusItemController::menuChanged() {
    if (!menuProvider_) return;
    if (dbusMenu_) {
        dbusMenu_->refresh();
        return;
    }
    // An open menu is left as it is; it is filled afresh on its next opening.
    if (menu_->isVisible()) return;
    refillMenu();
    menu_->ensurePolished();
    menu_->adjustSize();
}

std::optional<QRect> StatusItemController::anchorRect() const {
    if (!isShown()) return std::nullopt;
    const QRect geometry = item_ ? QRect() : tray_.geometry();
    if (!geometry.isEmpty()) return geometry;
    // A StatusNotifierItem host that draws only the menu (a click on "Open yippYippCPU")
    // sends no position: the panel then opens at the tray's corner.
    if (!iconPoint_ && !item_) return std::nullopt;
    return trustedAnchor(iconPoint_.value_or(QPoint(-1, -1)), desktop_.screens());
}

void StatusItemController::setDescription(const QString& text) {
    description_ = text;
    const QString shown = item_ ? markupSafeText(text) : plainToolTip(text);
    // The shell describes the dog on every tick; a StatusNotifierItem host hears of each change.
    if (toolTip_ == shown) return;
    toolTip_ = shown;
    if (item_) {
        item_->setToolTip(shown, text);
    } else {
        tray_.setToolTip(shown);
    }
}

void StatusItemController::setImage(const SkinImage& image) {
    image_ = image;
    iconSizes_ = image.traySizes.empty() ? std::vector<QImage>{image.pixels} : image.traySizes;
    hasImage_ = true;
    if (item_) {
        item_->setPixmaps(iconSizes_);
    } else {
        tray_.setIcon(makeIcon(image));
    }
    showIfReady();
}

void StatusItemController::clicked(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            clickPoint_ = desktop_.pointer();
            popUpMenu();
            return;
        case QSystemTrayIcon::Trigger:
            hostActivated(desktop_.pointer());
            return;
        default:
            return;  // double and middle clicks mean nothing to the dog
    }
}

void StatusItemController::hostActivated(QPoint point) {
    clickPoint_ = point;
    noteIconPoint(point);
    if (desktop_.controlHeld()) {
        popUpMenu();
    } else {
        openPanelWithToken();
    }
}

void StatusItemController::hostAskedForMenu(QPoint point) {
    clickPoint_ = point;
    noteIconPoint(point);
    popUpMenu();
}

void StatusItemController::hostMenuOpening() {
    const QPoint pointer = desktop_.pointer();
    const std::vector<ScreenArea> screens = desktop_.screens();
    if (isTrustedClick(pointer, screens) && isOnABar(pointer, screens)) iconPoint_ = pointer;
}

// A host's point that cannot be the icon's (MATE's "0 25", waybar's bar-relative one) gives way
// to the pointer when it rests on a bar, where the click happened; else to the newest point
// known to be the icon's.
void StatusItemController::noteIconPoint(QPoint reported) {
    const std::vector<ScreenArea> screens = desktop_.screens();
    if (isTrustedClick(reported, screens)) {
        iconPoint_ = reported;
        return;
    }
    hostMenuOpening();
}

// Qt's Wayland windows take an activation token from the environment when they ask to be
// activated; the panel opens within the click, so the token lives only that long.
void StatusItemController::openPanelWithToken() {
    const QString token = std::exchange(activationToken_, QString());
    const bool useToken = !token.isEmpty() && QGuiApplication::platformName().startsWith("wayland");
    if (useToken) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    emit leftClicked();
    if (!useToken) return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Popup && !window->isActive())
            window->requestActivate();
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

// Called only after a click, which remembered the pointer.
void StatusItemController::popUpMenu() {
    // An XEmbed tray has already popped the attached menu up by the time it reports the click.
    if (!menuProvider_ || menu_->isVisible()) return;
    refillMenu();
    menu_->ensurePolished();
    menu_->adjustSize();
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
    const Qt::KeyboardModifiers modifiers = item_ || tray_.geometry().isEmpty()
                                                ? QGuiApplication::queryKeyboardModifiers()
                                                : QGuiApplication::keyboardModifiers();
    return (modifiers & Qt::ControlModifier) != 0;
}

void StatusItemController::lookForTray() {
    if (!desktop_.trayAvailable()) return;
    trayWait_.stop();
    trayFound();
    showIfReady();
    emit trayAppeared();
}

void StatusItemController::trayFound() {
    trayFound_ = true;
    if (!desktop_.statusNotifierHost()) return;
    dbusMenu_ = std::make_unique<DbusMenu>(*menu_, [this] { refillMenu(); });
    dbusMenu_->setOpeningHook([this] { hostMenuOpening(); });
    dbusMenu_->setShownHook([this](bool shown) {
        if (item_) item_->setMenuShown(shown);
    });
    item_ = std::make_unique<StatusNotifierItem>(
        QCoreApplication::applicationName(),
        StatusNotifierClicks{
            .activate = [this](QPoint point) { hostActivated(point); },
            .contextMenu = [this](QPoint point) { hostAskedForMenu(point); },
            .activationToken = [this](QString token) { hostGaveActivationToken(token); },
        },
        desktop_.bus.value_or(QDBusConnection::sessionBus()));
    item_->nameFramesIn(desktop_.iconFolderParent.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                            : desktop_.iconFolderParent,
                        desktop_.uptime);
    tray_.setContextMenu(nullptr);
    if (hasImage_) item_->setPixmaps(iconSizes_);
    if (!description_.isEmpty()) {
        toolTip_.clear();
        setDescription(description_);
    }
}

void StatusItemController::showIfReady() {
    // Shown only into a tray that exists: a tray icon shown too early never docks later.
    if (!trayFound_ || !hasImage_ || isShown()) return;
    if (item_) {
        showStatusNotifierItem();
        return;
    }
    tray_.show();
}

void StatusItemController::showStatusNotifierItem() {
    if (!item_->publish(dbusMenu_.get())) {
        log_.error("the session bus refused the tray item");
        return;
    }
    log_.info("in the tray as " + item_->serviceName().toStdString());
}

}  // namespace yipp
