/*
 * Plays the panel's side of a tray icon over a private D-Bus: properties, signals, clicks and the
 * exported menu. The fixture publishes an item and its menu on one connection and talks to them
 * from a second one, the host. Both live on the test's thread, so every call and signal needs the
 * event loop turned before it gets through. The menu is refilled from the test's own state, so
 * changing that state and asking again is how a test makes the menu change.
 */
#include "app/desktop/tray/status_notifier_item.hpp"

#include <gtest/gtest.h>

#include <QDBusPendingCall>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// Records what the item asks of the StatusNotifierWatcher.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    // Service names in the order they came in; the item is expected to register under its own bus
    // name.
    QStringList registered;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }
};

// Records the menu's signals as a host hears them.
class MenuSignals : public QObject {
    Q_OBJECT

public:
    std::vector<QDBusMessage> heard;

public slots:
    // Takes the whole message, so one slot serves signals with different arguments and a test can
    // still tell them apart by member name.
    void record(const QDBusMessage& message) { heard.push_back(message); }
};

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

class StatusNotifierItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        // Built here rather than in the member list, so a bus that failed to start ends the test
        // before anything connects to it.
        item.emplace(QStringLiteral("yippYippCPU"),
                     StatusNotifierClicks{
                         .activate = [this](QPoint point) { activated.push_back(point); },
                         .contextMenu = [this](QPoint point) { menuAsked.push_back(point); },
                     },
                     bus.connect(QStringLiteral("app")));
        // No watcher is on the bus yet, and publishing has to succeed all the same.
        ASSERT_TRUE(item->publish(&dbusMenu));
    }

    // Fills the menu as the status menu would, from the test's state.
    void fill() {
        // Every action is deleted and made anew, so ids that stay the same across openings cannot
        // come from the QAction objects themselves.
        menu.clear();
        menu.addAction(QStringLiteral("Open yippYippCPU"));
        QAction* mute = menu.addAction(QStringLiteral("Mute bark"));
        mute->setCheckable(true);
        mute->setChecked(muted);
        QObject::connect(mute, &QAction::triggered, [this] { ++muteClicks; });
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& member,
                      const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(item->serviceName(), path, interface, member);
        message.setArguments(arguments);
        // Sent without blocking because the item answers from this same thread: a blocking call
        // would stop the event loop that has to serve it.
        const QDBusPendingCall pending = host.asyncCall(message);
        EXPECT_TRUE(testing::spinUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }
    QDBusMessage callMenu(const QString& member, const QVariantList& arguments) {
        return call(QStringLiteral("/MenuBar"), menuInterface, member, arguments);
    }
    DbusMenuLayoutItem layout() {
        // Asks for the root, id 0, with all levels below it (-1) and, by the empty list, all
        // properties. The reply holds a revision first and the layout second, hence value(1).
        const QDBusMessage reply = callMenu(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<DbusMenuLayoutItem>(reply.arguments().value(1));
    }

    // The order of these members matters. The host connects through the bus, dbusMenu holds on to
    // menu, and item was given dbusMenu, so each is declared after what it uses. Destruction runs
    // backwards and takes the item down first.
    testing::PrivateBus bus;
    QDBusConnection host = bus.connect(QStringLiteral("host"));
    bool muted = false;
    int muteClicks = 0;
    QMenu menu;
    // The callback reads muted at each refill, so a test changes the menu by setting that flag and
    // asking for the menu again.
    DbusMenu dbusMenu{menu, [this] { fill(); }};
    std::vector<QPoint> activated;
    std::vector<QPoint> menuAsked;
    std::optional<StatusNotifierItem> item;
};

TEST_F(StatusNotifierItemTest, AnswersEveryPropertyOfTheInterface) {
    const QDBusMessage reply = call(
        QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    // GetAll leaves out nothing a host may look up, including the properties this item has no use
    // for, such as the overlay and attention icons.
    for (const char* name :
         {"Category", "Id", "Title", "Status", "WindowId", "IconThemePath", "Menu", "ItemIsMenu",
          "IconName", "IconPixmap", "OverlayIconName", "OverlayIconPixmap", "AttentionIconName",
          "AttentionIconPixmap", "AttentionMovieName", "IconAccessibleDesc",
          "AttentionAccessibleDesc", "ToolTip"})
        EXPECT_TRUE(properties.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(properties.value("Id"), "yippYippCPU");
    EXPECT_EQ(properties.value("WindowId"), 0);
    EXPECT_EQ(properties.value("ItemIsMenu"), false);
    // The host finds the menu through this path, the same one callMenu uses.
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(properties.value("Menu")).path(), "/MenuBar");

    // One property alone, as lxqt-panel and GNOME ask for them.
    const QDBusMessage windowId =
        call(QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("WindowId")});
    EXPECT_EQ(windowId.type(), QDBusMessage::ReplyMessage) << windowId.errorMessage().toStdString();
}

TEST_F(StatusNotifierItemTest, PicturesAndTooltipReachTheHostWithOneSignalEach) {
    MenuSignals signalsHeard;
    for (const char* name : {"NewIcon", "NewToolTip"})
        host.connect(item->serviceName(), QStringLiteral("/StatusNotifierItem"),
                     QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(name),
                     &signalsHeard, SLOT(record(QDBusMessage)));
    // Makes sure the bus has handled the subscriptions before the item sends anything; a signal
    // sent earlier would be missed and the wait below would fail.
    ASSERT_TRUE(testing::roundTrip(host));
    QImage red(2, 1, QImage::Format_ARGB32);
    // Half-transparent red: alpha 128 is 0x80, so the first pixel must go out as the bytes 80 ff
    // 00 00.
    red.fill(QColor(255, 0, 0, 128));
    item->setPixmaps({red});
    item->setToolTip(QStringLiteral("yippYippCPU: napping"),
                     QStringLiteral("yippYippCPU: napping"));
    // unchanged: no signal
    item->setPixmaps({red});
    item->setToolTip(QStringLiteral("yippYippCPU: napping"),
                     QStringLiteral("yippYippCPU: napping"));
    ASSERT_TRUE(testing::spinUntil([&] { return signalsHeard.heard.size() >= 2; }));

    const SniPixmaps pixmaps = item->iconPixmap();
    ASSERT_EQ(pixmaps.size(), 1);
    EXPECT_EQ(pixmaps[0].width, 2);
    // ARGB in network byte order: alpha first.
    EXPECT_EQ(pixmaps[0].argb.left(4), QByteArray::fromHex("80ff0000"));
    EXPECT_EQ(item->toolTip().title, "yippYippCPU: napping");
    // A condition that is never true turns the event loop for the full 100 ms, giving a wrongly
    // sent third signal time to arrive before the count.
    testing::spinUntil([] { return false; }, 100);
    EXPECT_EQ(signalsHeard.heard.size(), 2u);
}

TEST_F(StatusNotifierItemTest, TheTooltipStaysAwayWhileTheHostShowsTheMenu) {
    MenuSignals signalsHeard;
    host.connect(item->serviceName(), QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewToolTip"),
                 &signalsHeard, SLOT(record(QDBusMessage)));
    ASSERT_TRUE(testing::roundTrip(host));
    // Joins the two objects as the test needs them: the host's opened and closed events reach the
    // menu, and this hook passes them on to the item.
    dbusMenu.setShownHook([this](bool shown) { item->setMenuShown(shown); });
    const QString napping = QStringLiteral("yippYippCPU: napping");
    item->setToolTip(napping, napping);
    // The arguments are the item's id, the event, its data wrapped in a D-Bus variant and a
    // timestamp. Types count on the bus, so the timestamp is written 0u to go out unsigned.
    const auto event = [this](const QString& eventId) {
        callMenu(QStringLiteral("Event"),
                 {0, eventId, QVariant::fromValue(QDBusVariant(QString())), 0u});
    };

    event(QStringLiteral("opened"));
    EXPECT_TRUE(item->toolTip().title.isEmpty());
    // Remembered but not shown: the title stays empty until the closed event, which then brings up
    // this text and not the older napping one.
    item->setToolTip(QStringLiteral("yippYippCPU: sniffing"), QStringLiteral("sniffing"));
    EXPECT_TRUE(item->toolTip().title.isEmpty()) << "a new mood waits for the menu to close";
    event(QStringLiteral("closed"));
    EXPECT_EQ(item->toolTip().title, "yippYippCPU: sniffing");
    ASSERT_TRUE(testing::spinUntil([&] { return signalsHeard.heard.size() >= 3; }));
    testing::spinUntil([] { return false; }, 100);
    // The change made while the menu was open sends no signal of its own, or there would be four.
    EXPECT_EQ(signalsHeard.heard.size(), 3u) << "set, emptied, back";
}

TEST_F(StatusNotifierItemTest, NamesEachFrameFromItsOwnIconFolder) {
    // Pixmaps alone until there is a folder.
    EXPECT_TRUE(item->iconThemePath().isEmpty());
    QTemporaryDir runtime;
    // A clock the test moves by hand, so frames grow old without any real waiting.
    double uptime = 100;
    item->nameFramesIn(runtime.path(), [&] { return uptime; });
    const QString folder = item->iconThemePath();
    ASSERT_TRUE(folder.startsWith(runtime.path())) << folder.toStdString();

    QImage nap(22, 22, QImage::Format_ARGB32);
    nap.fill(Qt::black);
    QImage nap2 = nap.copy();
    // One pixel made transparent is enough to make this a different frame with a name of its own.
    nap2.setPixel(3, 3, qRgba(0, 0, 0, 0));
    // A frame goes as pixmaps alone until its file is old enough for every host to list it.
    item->setPixmaps({nap});
    EXPECT_TRUE(item->iconName().isEmpty());
    item->setPixmaps({nap2});
    EXPECT_TRUE(item->iconName().isEmpty());
    // Both frames were written at 100, so moving on by exactly the delay makes both old enough to
    // be named.
    uptime += TrayIconFolder::hostRelistDelay;
    item->setPixmaps({nap});
    const QString first = item->iconName();
    item->setPixmaps({nap2});
    const QString second = item->iconName();
    item->setPixmaps({nap});

    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    // Going back to the first picture gives its first name again, so a host can reuse the file it
    // already knows.
    EXPECT_EQ(item->iconName(), first);
    EXPECT_EQ(item->iconPixmap().size(), 1);  // kept for hosts that ignore names
    // The host builds this path itself from the theme folder, the picture's size and the name, so
    // all three have to agree.
    EXPECT_TRUE(QFile::exists(folder + "/hicolor/22x22/apps/" + second + ".png"));

    const QDBusMessage reply = call(
        QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    EXPECT_EQ(properties.value("IconThemePath"), folder);
    EXPECT_EQ(properties.value("IconName"), first);
}

TEST_F(StatusNotifierItemTest, ClicksCarryTheHostsPosition) {
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("Activate"), {1890, 12});
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("ContextMenu"), {1890, 14});
    // A middle click has no callback in the fixture; neither list may grow from it, which the
    // exact comparisons below confirm.
    call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
         QStringLiteral("SecondaryActivate"), {1, 1});
    EXPECT_EQ(activated, std::vector{QPoint(1890, 12)});
    EXPECT_EQ(menuAsked, std::vector{QPoint(1890, 14)});
}

TEST_F(StatusNotifierItemTest, MenuIdsStayAcrossOpeningsAndAChangeIsSentInPlace) {
    MenuSignals signalsHeard;
    for (const char* name : {"LayoutUpdated", "ItemsPropertiesUpdated"})
        host.connect(item->serviceName(), QStringLiteral("/MenuBar"), menuInterface,
                     QString::fromLatin1(name), &signalsHeard, SLOT(record(QDBusMessage)));
    const DbusMenuLayoutItem first = layout();
    ASSERT_EQ(first.children.size(), 2);
    // Read from the layout instead of assumed, since the ids are the menu's own choice; later
    // steps must meet this same one.
    const int muteId = first.children[1].id;
    EXPECT_EQ(first.children[1].properties.value("label"), "Mute bark");

    // Opened again and again with nothing changed: nothing to update, the same ids.
    for (int opening = 0; opening < 3; ++opening) {
        // AboutToShow refills the menu and answers whether the host must fetch it again. Three
        // refills that give equal content must each answer false.
        const QDBusMessage reply = callMenu(QStringLiteral("AboutToShow"), {0});
        EXPECT_EQ(reply.arguments().value(0), false);
    }
    EXPECT_EQ(layout().children[1].id, muteId);

    muted = true;
    // The refill now finds Mute bark checked, so the answer turns true.
    EXPECT_EQ(callMenu(QStringLiteral("AboutToShow"), {0}).arguments().value(0), true);
    ASSERT_TRUE(testing::spinUntil([&] { return !signalsHeard.heard.empty(); }));
    // Exactly one signal, although LayoutUpdated is listened for as well: the entries are the
    // same, so only a property update may go out.
    ASSERT_EQ(signalsHeard.heard.size(), 1u);
    EXPECT_EQ(signalsHeard.heard[0].member(), "ItemsPropertiesUpdated");
    const auto updated =
        qdbus_cast<DbusMenuItemPropertiesList>(signalsHeard.heard[0].arguments().value(0));
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].id, muteId);
    // Carries the changed property alone; the label and the rest did not change and are not
    // repeated.
    EXPECT_EQ(updated[0].properties, (QVariantMap{{"toggle-state", 1}}));
}

TEST_F(StatusNotifierItemTest, GroupPropertiesEventsAndUnknownIds) {
    const QDBusMessage root = callMenu(QStringLiteral("GetGroupProperties"),
                                       {QVariant::fromValue(QList<int>{0}), QStringList()});
    const auto properties = qdbus_cast<DbusMenuItemPropertiesList>(root.arguments().value(0));
    ASSERT_EQ(properties.size(), 1) << "the root's own properties";
    EXPECT_EQ(properties[0].id, 0);
    // Tells the host that the root has entries to show.
    EXPECT_EQ(properties[0].properties.value("children-display"), "submenu");

    const int muteId = layout().children[1].id;
    callMenu(QStringLiteral("Event"),
             {muteId, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    // The click is waited for instead of checked straight after the reply, so it may be triggered
    // later than the call is answered.
    EXPECT_TRUE(testing::spinUntil([&] { return muteClicks == 1; }));
    callMenu(QStringLiteral("Event"),
             {muteId, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(0)), 0u});

    for (const QString& member : {QStringLiteral("GetProperty"), QStringLiteral("Event")}) {
        // The two calls take different arguments, yet both must answer the unknown id 999 with a
        // D-Bus error rather than an empty reply.
        const QVariantList arguments = member == QLatin1String("Event")
                                           ? QVariantList{999, QStringLiteral("clicked"),
                                                          QVariant::fromValue(QDBusVariant(0)), 0u}
                                           : QVariantList{999, QStringLiteral("label")};
        EXPECT_EQ(callMenu(member, arguments).type(), QDBusMessage::ErrorMessage)
            << member.toStdString();
    }
    const QDBusMessage group =
        callMenu(QStringLiteral("AboutToShowGroup"), {QVariant::fromValue(QList<int>{0, 999})});
    // The second value of the reply lists the ids that were not found. A group call with one bad
    // id still succeeds for the good ones, so only 999 appears.
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(1)), QList<int>{999});
    // Leaves 50 ms for a click wrongly triggered by the hovered event or the unknown id to show up
    // in the count.
    testing::spinUntil([] { return false; }, 50);
    EXPECT_EQ(muteClicks, 1) << "only a click triggers";
}

TEST_F(StatusNotifierItemTest, RegistersWithAWatcherThatAppearsLater) {
    FakeWatcher watcher;
    // The item was published in SetUp with nobody to register with, so it has to notice the name
    // being taken and register by itself.
    const auto served = bus.serve(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                  QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                  QDBusConnection::ExportAllSlots);
    ASSERT_TRUE(served);
    ASSERT_TRUE(testing::spinUntil([&] { return !watcher.registered.isEmpty(); }));
    EXPECT_EQ(watcher.registered.front(), item->serviceName());
    // Hosts and watchers know tray items by this prefix.
    EXPECT_TRUE(item->serviceName().startsWith("org.kde.StatusNotifierItem-"));
}

}  // namespace
}  // namespace yipp

#include "status_notifier_item_test.moc"
