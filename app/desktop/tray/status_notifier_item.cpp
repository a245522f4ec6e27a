#include "app/desktop/tray/status_notifier_item.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <utility>

namespace yipp {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

}  // namespace

StatusNotifierItem::StatusNotifierItem(QString title, StatusNotifierClicks clicks,
                                       QDBusConnection bus, QObject* parent)
    : QObject(parent), title_(std::move(title)), clicks_(std::move(clicks)), bus_(std::move(bus)) {
    registerTrayBusTypes();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!isPublished()) return;
    bus_.unregisterObject(QString::fromLatin1(itemPath));
    if (hasMenu_) bus_.unregisterObject(QString::fromLatin1(menuPath));
    bus_.unregisterService(serviceName_);
}

bool StatusNotifierItem::publish(DbusMenu* menu) {
    if (isPublished()) return true;
    QDBusConnection& connection = bus_;
    if (!connection.isConnected()) return false;
    const auto exported = QDBusConnection::ExportAllContents;
    if (!connection.registerObject(QString::fromLatin1(itemPath), this, exported)) return false;
    hasMenu_ =
        menu != nullptr && connection.registerObject(QString::fromLatin1(menuPath), menu, exported);
    // The name hosts expect of an item: the process and a count of its items.
    const QString name =
        QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    if (!connection.registerService(name)) {
        connection.unregisterObject(QString::fromLatin1(itemPath));
        if (hasMenu_) connection.unregisterObject(QString::fromLatin1(menuPath));
        hasMenu_ = false;
        return false;
    }
    serviceName_ = name;
    watcher_ = std::make_unique<QDBusServiceWatcher>(watcherService, connection,
                                                     QDBusServiceWatcher::WatchForRegistration);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierItem::registerWithWatcher);
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::nameFramesIn(const QString& parent, std::function<double()> uptime) {
    iconFolder_ = std::make_unique<TrayIconFolder>(parent, std::move(uptime));
    if (!iconFolder_->isValid()) iconFolder_.reset();
    frames_.clear();  // frames kept so far have no names
    shownKey_.reset();
}

void StatusNotifierItem::setPixmaps(const std::vector<QImage>& sizes) {
    constexpr qsizetype keptFrames = 64;  // more than every mood's frames of one skin
    const qint64 key = sizes.empty() ? 0 : sizes.front().cacheKey();
    auto known = frames_.constFind(key);
    const bool made = known == frames_.cend() || known->pixmaps.size() != qsizetype(sizes.size());
    if (made) {
        Frame frame;
        frame.pixmaps.reserve(qsizetype(sizes.size()));
        for (const QImage& size : sizes) frame.pixmaps.append(sniPixmap(size));
        // A host that knows the name fetches only that; the pixmaps stay for those that do not.
        if (iconFolder_) frame.iconName = iconFolder_->nameFor(sizes);
        if (frames_.size() >= keptFrames) frames_.clear();
        known = frames_.insert(key, std::move(frame));
    }
    // A frame whose file a host might not list yet would show as a missing icon there.
    const bool settled = iconFolder_ && iconFolder_->isSettled(known->iconName);
    const QString name = settled ? known->iconName : QString();
    // Each NewIcon costs the host a fetch and a redraw; the same picture by the same name
    // changes nothing there.
    if (!made && shownKey_ == key && iconName_ == name) return;
    shownKey_ = key;
    pixmaps_ = known->pixmaps;
    iconName_ = name;
    if (isPublished()) emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& markup, const QString& plainText) {
    accessibleText_ = plainText;
    if (markup == toolTip_) return;
    toolTip_ = markup;
    if (isPublished() && !menuShown_) emit NewToolTip();
}

void StatusNotifierItem::setMenuShown(bool shown) {
    if (shown == menuShown_) return;
    menuShown_ = shown;
    if (isPublished() && !toolTip_.isEmpty()) emit NewToolTip();
}

QDBusObjectPath StatusNotifierItem::menu() const {
    // "/NO_DBUSMENU" is how the format says there is none.
    return QDBusObjectPath(QString::fromLatin1(hasMenu_ ? menuPath : "/NO_DBUSMENU"));
}

SniToolTip StatusNotifierItem::toolTip() const {
    return SniToolTip{.title = menuShown_ ? QString() : toolTip_};
}

void StatusNotifierItem::Activate(int x, int y) {
    if (clicks_.activate) clicks_.activate(QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int, int) {}  // a middle click means nothing here

void StatusNotifierItem::ContextMenu(int x, int y) {
    if (clicks_.contextMenu) clicks_.contextMenu(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::ProvideXdgActivationToken(const QString& token) {
    if (clicks_.activationToken) clicks_.activationToken(token);
}

// Sent without waiting for the reply: the watcher may be slow, and a missing one is no failure.
void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    call.setAutoStartService(false);
    bus_.send(call);
}

}  // namespace yipp
