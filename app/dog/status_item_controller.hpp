#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

#include "app/desktop/logger.hpp"
#include "app/desktop/sni_click_recorder.hpp"
#include "app/desktop/time/repeating_timer.hpp"
#include "app/dog/skin_image.hpp"

namespace yipp {

// What the tray icon's controller asks the desktop; each left empty asks Qt.
struct StatusItemDesktop {
    std::function<bool()> trayAvailable = {};  // is there a system tray to sit in now?
    std::function<bool()> controlHeld = {};    // is Control held now?
    std::function<QPoint()> pointer = {};      // where the pointer is, in screen coordinates
    // Is the tray a StatusNotifierItem host (which renders the tooltip as markup), as Qt
    // judges it when the icon is first shown?
    std::function<bool()> markupHost = {};
};

// The dog's tray icon. A left click emits `leftClicked`; a right click, or a left click with
// Control held, shows the status menu, which `menuProvider` fills afresh every time it opens.
//
// The menu stays attached to the tray icon for good and is refilled when it is about to show.
// That one arrangement serves both kinds of tray: an XEmbed tray gets its right-click menu
// popped up by Qt itself (before Qt reports the click), and a StatusNotifierItem host reads the
// attached menu over D-Bus and draws it in its own process, asking first whether it is about
// to show. Control + left click, and a right click that no one else answered, pop the same
// menu up here at the pointer.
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

    // Where the dog is on screen, for the popover to hang from: the tray icon's geometry, or,
    // where the tray does not tell it (StatusNotifierItem hosts), a one-pixel rectangle at the
    // pointer where the last click happened. None while the icon is not shown, or when neither
    // is known.
    std::optional<QRect> anchorRect() const;

    // The tooltip, which is also what StatusNotifierItem hosts show and read out. Qt's tray
    // icon has no accessible name of its own to set. Names in it always show as plain text.
    void setDescription(const QString& text);
    // Shown unchanged; template pictures make mask icons.
    void setImage(const SkinImage& image);

    bool isShown() const { return tray_.isVisible(); }
    // Whether a tray was there at start or has turned up since.
    bool hasTray() const { return trayFound_; }
    QSystemTrayIcon& trayIcon() { return tray_; }
    QMenu& menu() { return *menu_; }

    // The tray icon's activation (connected at creation; public so tests can click).
    void clicked(QSystemTrayIcon::ActivationReason reason);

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
    void lookForTray();
    void showIfReady();
    QPoint clickPosition();

    std::unique_ptr<QMenu> menu_;  // declared before the tray icon, which refers to it
    QSystemTrayIcon tray_;
    MenuProvider menuProvider_;
    Logger log_;
    StatusItemDesktop desktop_;
    RepeatingTimer trayWait_;
    SniClickRecorder sniClicks_;
    std::optional<QPoint> clickPoint_;
    bool trayFound_ = false;
    bool hasImage_ = false;
    std::optional<bool> markupHost_;  // asked once, at the first description
};

}  // namespace yipp
