#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/tray/dbus_menu.hpp"
#include "app/desktop/tray/tray_bus_types.hpp"
#include "app/desktop/tray/tray_icon_folder.hpp"

namespace yipp {

// What the tray item passes on from the host: clicks, with the position the host gave.
struct StatusNotifierClicks {
    std::function<void(QPoint)> activate = {};     // a left click
    std::function<void(QPoint)> contextMenu = {};  // the host asks the app to show its menu
    // What a Wayland host hands over just before a click, to let the panel take focus.
    std::function<void(QString)> activationToken = {};
};

// The dog as a StatusNotifierItem (org.kde.StatusNotifierItem) on the session bus, with its
// menu offered as a DbusMenu. It answers every property of the interface, names a new picture
// with one signal, and registers with the StatusNotifierWatcher again whenever one appears.
//
// The public slots and signals are the interface's own members, named as it names them.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(yipp::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(yipp::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(yipp::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(QString IconAccessibleDesc READ iconAccessibleDesc)
    Q_PROPERTY(QString AttentionAccessibleDesc READ emptyName)
    Q_PROPERTY(yipp::SniToolTip ToolTip READ toolTip)

public:
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    // `title` is the application's name; the item lives on `bus`.
    StatusNotifierItem(QString title, StatusNotifierClicks clicks,
                       QDBusConnection bus = QDBusConnection::sessionBus(),
                       QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Offers the item and its menu (when there is one) on the bus, and registers the item
    // with the watcher. False when the bus refused them.
    bool publish(DbusMenu* menu);
    bool isPublished() const { return !serviceName_.isEmpty(); }
    QString serviceName() const { return serviceName_; }

    // Names every frame as well, from a private icon folder made under `parent` (the
    // session's runtime folder), for hosts that look icons up by name; `uptime` tells when a
    // new frame's files are old enough for every host to find them (until then the frame goes
    // as pixmaps alone). Without it, or when the folder cannot be made, hosts get the pixmaps
    // alone.
    void nameFramesIn(const QString& parent, std::function<double()> uptime);
    // The picture at each size a host may pick from; hosts hear of it at once.
    void setPixmaps(const std::vector<QImage>& sizes);
    // The tooltip, already made safe for the hosts that render it as markup, and the same
    // words as plain text for screen readers.
    void setToolTip(const QString& markup, const QString& plainText);
    // While the host shows the item's menu the tooltip is empty, so that it does not stay
    // over the menu's first item.
    void setMenuShown(bool shown);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return title_; }
    QString title() const { return title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }  // the dog has no window of its own to name
    QString iconThemePath() const { return iconFolder_ ? iconFolder_->path() : QString(); }
    QDBusObjectPath menu() const;
    bool itemIsMenu() const { return false; }  // a left click opens the panel, not the menu
    QString iconName() const { return iconName_; }
    SniPixmaps iconPixmap() const { return pixmaps_; }
    QString emptyName() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    QString iconAccessibleDesc() const { return accessibleText_; }

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void ProvideXdgActivationToken(const QString& token);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    void registerWithWatcher();

    QString title_;
    StatusNotifierClicks clicks_;
    QDBusConnection bus_;
    QString serviceName_;
    bool hasMenu_ = false;
    SniPixmaps pixmaps_;
    QString iconName_;
    std::unique_ptr<TrayIconFolder> iconFolder_;
    // The dog's frames come round again and again; each is converted for the bus, and named,
    // once.
    struct Frame {
        SniPixmaps pixmaps;
        QString iconName;
    };
    QHash<qint64, Frame> frames_;
    std::optional<qint64> shownKey_;  // the frame the host was last told of
    QString toolTip_;
    bool menuShown_ = false;
    QString accessibleText_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

}  // namespace yipp
