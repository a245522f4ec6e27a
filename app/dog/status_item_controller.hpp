#pragma once

#include <QDBusConnection>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/logger.hpp"
#include "app/desktop/screen_area.hpp"
#include "app/desktop/time/repeating_timer.hpp"
#include "app/desktop/tray/dbus_menu.hpp"
#include "app/desktop/tray/status_notifier_item.hpp"
#include "app/dog/skin_image.hpp"

namespace yipp {

// What the tray icon's controller asks the desktop; each left empty asks Qt.
struct StatusItemDesktop {
    std::function<bool()> trayAvailable = {};  // is there a system tray to sit in now?
    std::function<bool()> controlHeld = {};    // is Control held now?
    std::function<QPoint()> pointer = {};      // where the pointer is, in screen coordinates
    // Is a StatusNotifierItem host there (it draws the item, its menu and its tooltip, which
    // it renders as markup)? Asked once, when the tray is found.
    std::function<bool()> statusNotifierHost = {};
    std::function<std::vector<ScreenArea>()> screens = {};  // for telling where a click can be
    std::optional<QDBusConnection> bus =
        {};  // where the StatusNotifierItem lives; none: the session bus
    // Where the StatusNotifierItem's private icon folder is made; empty: the session's runtime
    // folder.
    QString iconFolderParent = {};
    std::function<double()> uptime = {};  // monotonic seconds
};

// The dog's tray icon. A left click emits `leftClicked`; a right click, or a left click with
// Control held, shows the status menu, which `menuProvider` fills afresh every time it opens.
//
// Two kinds of tray are served. A StatusNotifierItem host gets the dog as an item of our own on
// the session bus, with the menu offered over D-Bus: the host draws it, asking first whether it
// is about to show, and every item keeps its id between openings. An XEmbed tray gets Qt's tray
// icon, with the menu attached: Qt pops it up itself on a right click, refilled as it shows.
// Control + left click, and a right click that no one else answered, pop the same menu up
// here at the pointer.
//
// A tray that is not there yet is looked for every few seconds; the icon shows once it appears.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    using MenuProvider = std::function<void(QMenu& menu)>;

    static constexpr double trayPollInterval = 3.0;  // seconds

    StatusItemController(Timers& timers, Logger log, StatusItemDesktop desktop = {},
                         QObject* parent = nullptr);

    // Builds the status menu into the (emptied) menu it is given. Without one, the tray icon
    // has no menu and a right click does nothing.
    void setMenuProvider(MenuProvider menuProvider);
    // What the menu holds changed (an item came or went): it is filled and sized now, not as
    // it opens, since a menu that grows while opening is drawn at its old size, clipped, with
    // a scroll arrow (a QMenu filled on showing, and xfce4-panel's menus alike).
    void menuChanged();

    // Where the dog is on screen, for the popover to hang from: the tray icon's geometry, or,
    // where the tray does not tell it (StatusNotifierItem hosts), a one-pixel rectangle at the
    // newest point known to be the icon's: a click's, or, when the host's point cannot be the
    // icon's, the pointer's if it rests on a bar; else the tray's corner of the screen. None
    // while the icon is not shown, or when nothing is known.
    std::optional<QRect> anchorRect() const;

    // The tooltip, which is also what StatusNotifierItem hosts show and read out. Qt's tray
    // icon has no accessible name of its own to set. Names in it always show as plain text.
    void setDescription(const QString& text);
    // Shown unchanged; template pictures make mask icons.
    void setImage(const SkinImage& image);

    bool isShown() const { return tray_.isVisible() || (item_ && item_->isPublished()); }
    // Whether a tray was there at start or has turned up since.
    bool hasTray() const { return trayFound_; }
    // Whether the dog sits in a StatusNotifierItem host (else in an XEmbed tray, or none yet).
    bool isStatusNotifierItem() const { return item_ != nullptr; }
    // What the tray shows now, whichever kind it is (made on asking: a StatusNotifierItem host
    // is sent the sizes alone).
    QIcon icon() const { return makeIcon(image_); }
    const QString& toolTip() const { return toolTip_; }
    QSystemTrayIcon& trayIcon() { return tray_; }  // the XEmbed tray's icon
    QMenu& menu() { return *menu_; }
    DbusMenu* dbusMenu() { return dbusMenu_.get(); }  // none outside a StatusNotifierItem host
    StatusNotifierItem* statusNotifierItem() { return item_.get(); }  // likewise

    // The tray icon's activation (connected at creation; public so tests can click).
    void clicked(QSystemTrayIcon::ActivationReason reason);
    // A StatusNotifierItem host's clicks, with the position it gave.
    void hostActivated(QPoint point);
    void hostAskedForMenu(QPoint point);
    // The host's menu is about to show: the pointer is on the icon then.
    void hostMenuOpening();
    // A Wayland host's activation token for the next click, used as the panel opens.
    void hostGaveActivationToken(const QString& token) { activationToken_ = token; }

signals:
    // A plain left click on the dog: the shell opens or closes the popover.
    void leftClicked();
    // A tray turned up after the start; the dog moves into it.
    void trayAppeared();

private:
    void popUpMenu();
    void refillMenu();
    void clearMenu();
    bool controlHeldAtClick() const;
    void noteIconPoint(QPoint reported);
    void openPanelWithToken();
    void lookForTray();
    void trayFound();
    void showIfReady();
    void showStatusNotifierItem();

    std::unique_ptr<QMenu> menu_;  // declared before the tray icon, which refers to it
    QSystemTrayIcon tray_;
    MenuProvider menuProvider_;
    Logger log_;
    StatusItemDesktop desktop_;
    RepeatingTimer trayWait_;
    std::unique_ptr<DbusMenu> dbusMenu_;
    std::unique_ptr<StatusNotifierItem> item_;  // made when the tray is a StatusNotifierItem host
    std::optional<QPoint> clickPoint_;          // where the menu pops up
    std::optional<QPoint> iconPoint_;           // the newest point known to be on the icon
    QString activationToken_;
    bool trayFound_ = false;
    bool hasImage_ = false;
    SkinImage image_;
    std::vector<QImage> iconSizes_;  // the picture at each tray size, for a StatusNotifierItem host
    QString description_;            // as the shell gave it
    QString toolTip_;                // as the tray shows it
};

}  // namespace yipp
