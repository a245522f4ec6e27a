/*
 * Drives the tray icon's controller without a real desktop and checks its clicks, menu, anchor,
 * tooltip and waiting for a tray. The controller asks the desktop through callbacks that read the
 * fixture's fields, so a test changes a field and then sends a click or advances the clock. Clicks
 * come in by two ways: clicked for a plain tray icon, hostActivated and the D-Bus menu for a
 * StatusNotifierItem host. The latter tests start from makeShownItem, which needs a running
 * private bus declared before the controller.
 */
#include "app/dog/status_item_controller.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusPendingCall>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "app/dog/skin_registry.hpp"
#include "tests/fakes/manual_clock.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

// Lists the top level only: a submenu counts by its own title, without its entries, and a
// separator gives an empty string.
std::vector<std::string> titles(const QMenu& menu) {
    std::vector<std::string> result;
    for (const QAction* action : menu.actions()) result.push_back(action->text().toStdString());
    return result;
}

class StatusItemControllerTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and see later changes of its fields, but bus is copied
    // here and must be set before the call. The one screen is 1920 by 1080 with its usable area
    // starting at y = 28, which leaves a 28 pixel bar along the top; the anchor tests rest on
    // these numbers.
    std::unique_ptr<StatusItemController> makeController() {
        StatusItemDesktop desktop{
            .trayAvailable = [this] { return trayAvailable; },
            .controlHeld = [this] { return controlHeld; },
            .pointer = [this] { return pointer; },
            .statusNotifierHost = [this] { return statusNotifierHost; },
            .screens =
                [] {
                    return std::vector<ScreenArea>{{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}}};
                },
            .bus = bus,
            .iconFolderParent = runtime.path(),
            .uptime = [this] { return clock.uptime(); },
        };
        return std::make_unique<StatusItemController>(clock, Logger(sink, "shell"), desktop);
    }

    SkinImage frame() { return skins.skin("pixel")->frames(DogMood::napping).front(); }

    // A controller in a StatusNotifierItem host on the private bus, shown with a menu.
    std::unique_ptr<StatusItemController> makeShownItem(testing::PrivateBus& privateBus) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(privateBus.isRunning());
        bus = privateBus.connect(QStringLiteral("tray"));
        // Set before makeController, so the controller finds a StatusNotifierItem host from its
        // construction on.
        statusNotifierHost = true;
        auto controller = makeController();
        controller->setMenuProvider([](QMenu& menu) { menu.addAction("Open yippYippCPU"); });
        controller->setImage(frame());
        EXPECT_TRUE(controller->isStatusNotifierItem());
        return controller;
    }

    testing::ManualClock clock;
    std::shared_ptr<testing::RecordingLogSink> sink = std::make_shared<testing::RecordingLogSink>();
    SkinRegistry skins;
    bool trayAvailable = true;
    bool controlHeld = false;
    bool statusNotifierHost = false;
    // Starts on the bar, as 12 is less than 28. Tests that want the pointer to tell nothing of the
    // icon must move it below the bar first.
    QPoint pointer{640, 12};
    std::optional<QDBusConnection> bus;
    // Parent of the icon folders, removed with its content when the fixture goes. Controllers are
    // locals of the tests and are gone by then.
    QTemporaryDir runtime;
};

TEST_F(StatusItemControllerTest, LeftClickCallsOnLeftClickAndShowsNoMenu) {
    auto controller = makeController();
    int leftClicks = 0;
    int menusBuilt = 0;
    QObject::connect(controller.get(), &StatusItemController::leftClicked, [&] { ++leftClicks; });
    controller->setMenuProvider([&](QMenu&) { ++menusBuilt; });
    // The provider may already have run when it was set; from here on only the click can raise the
    // count.
    menusBuilt = 0;

    controller->clicked(QSystemTrayIcon::Trigger);
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(menusBuilt, 0);
    EXPECT_FALSE(controller->menu().isVisible());

    controller->clicked(QSystemTrayIcon::DoubleClick);
    controller->clicked(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(leftClicks, 1) << "other clicks mean nothing";
}

TEST_F(StatusItemControllerTest, RightAndControlClicksBuildTheMenuAtThatMoment) {
    auto controller = makeController();
    int leftClicks = 0;
    QObject::connect(controller.get(), &StatusItemController::leftClicked, [&] { ++leftClicks; });
    // Captured by reference and changed before each click, so a menu built earlier would show the
    // old title.
    std::string muteTitle = "Mute bark";
    controller->setMenuProvider([&](QMenu& menu) {
        menu.addAction(QString::fromStdString(muteTitle));
        menu.addMenu("Pause watching")->addAction("For 30 minutes");
    });
    EXPECT_EQ(controller->trayIcon().contextMenu(), &controller->menu())
        << "attached for hosts that draw the menu themselves";

    struct Click {
        QSystemTrayIcon::ActivationReason reason;
        bool control;
        std::string title;
    };
    const Click clicks[] = {
        {QSystemTrayIcon::Context, false, "first"},
        {QSystemTrayIcon::Trigger, true, "second"},
        {QSystemTrayIcon::Context, true, "third"},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.title);
        muteTitle = click.title;
        controlHeld = click.control;
        controller->clicked(click.reason);
        EXPECT_TRUE(controller->menu().isVisible());
        EXPECT_EQ(titles(controller->menu()),
                  (std::vector<std::string>{click.title, "Pause watching"}));
        // addMenu makes the submenu a child of the menu, and clearing a QMenu removes the actions
        // but not such children. Without extra cleanup there would be two after the second click
        // and three after the third.
        EXPECT_EQ(controller->menu().findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1)
            << "old submenus do not pile up";
        // Hidden so that the next round's isVisible can only come from its own click.
        controller->menu().hide();
    }
    EXPECT_EQ(leftClicks, 0);
}

TEST_F(StatusItemControllerTest, AChangedMenuIsFilledAndSizedBeforeItOpens) {
    auto controller = makeController();
    int items = 2;
    controller->setMenuProvider([&](QMenu& menu) {
        for (int i = 0; i < items; ++i) menu.addAction(QStringLiteral("Item %1").arg(i));
    });
    // The provider sees the new number through its reference, but the menu learns of it only
    // through menuChanged, which refills it while it is hidden.
    items = 4;
    controller->menuChanged();
    EXPECT_FALSE(controller->menu().isVisible());
    EXPECT_EQ(controller->menu().actions().size(), 4);
    EXPECT_EQ(controller->menu().size(), controller->menu().sizeHint()) << "sized for all four";

    controller->clicked(QSystemTrayIcon::Context);
    ASSERT_TRUE(controller->menu().isVisible());
    items = 5;
    // The menu is on screen now, so the fifth item must not appear: refilling would delete actions
    // under the user's pointer.
    controller->menuChanged();
    EXPECT_EQ(controller->menu().actions().size(), 4) << "an open menu is left alone";
    controller->menu().hide();
}

TEST_F(StatusItemControllerTest, AChangedMenuReachesAStatusNotifierHostAtOnce) {
    testing::PrivateBus privateBus;
    auto controller = makeShownItem(privateBus);
    int items = 1;
    controller->setMenuProvider([&](QMenu& menu) {
        for (int i = 0; i < items; ++i) menu.addAction(QStringLiteral("Item %1").arg(i));
    });
    ASSERT_NE(controller->dbusMenu(), nullptr);
    // Read after the provider was replaced, so that change is not counted. A menuChanged that
    // yields the same entries keeps the number; the second item raises it by exactly one.
    const uint before = controller->dbusMenu()->revision();
    controller->menuChanged();
    EXPECT_EQ(controller->dbusMenu()->revision(), before) << "nothing new";
    items = 2;
    controller->menuChanged();
    EXPECT_EQ(controller->dbusMenu()->revision(), before + 1)
        << "the host has the new layout before its next AboutToShow";
}

TEST_F(StatusItemControllerTest, WithoutAMenuProviderARightClickDoesNothing) {
    auto controller = makeController();
    controller->setMenuProvider([](QMenu& menu) {
        menu.addAction("Quit yippYippCPU");
        menu.addMenu("Pause watching");
    });
    // An empty provider must also take away what the former one built. No event loop runs before
    // the check, so a submenu left to deferred deletion would still be found.
    controller->setMenuProvider({});
    EXPECT_EQ(controller->trayIcon().contextMenu(), nullptr);
    EXPECT_TRUE(controller->menu().findChildren<QMenu*>().isEmpty());

    controller->clicked(QSystemTrayIcon::Context);
    controlHeld = true;
    controller->clicked(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(controller->menu().isVisible());
    EXPECT_TRUE(controller->menu().actions().isEmpty());
}

TEST_F(StatusItemControllerTest, AnchorFallsBackToThePointerWhereTheClickHappened) {
    auto controller = makeController();
    EXPECT_EQ(controller->anchorRect(), std::nullopt) << "not shown yet";
    controller->setImage(frame());
    ASSERT_TRUE(controller->isShown());
    ASSERT_TRUE(controller->trayIcon().geometry().isEmpty()) << "like a StatusNotifierItem host";
    EXPECT_EQ(controller->anchorRect(), std::nullopt) << "no click to go by";

    // The click notes the pointer at (640, 12). The anchor is that point as a 1 by 1 rectangle,
    // not the place the pointer has when anchorRect is called.
    controller->clicked(QSystemTrayIcon::Trigger);
    pointer = QPoint(5, 700);  // the pointer moves on after the click
    EXPECT_EQ(controller->anchorRect(), QRect(640, 12, 1, 1));
}

// In a StatusNotifierItem host the position comes with the click, and one that cannot be the
// icon's (relative to the bar) gives the newest point known to be the icon's, or, with none
// (or a host that shows only the menu), the tray's corner of the screen.
TEST_F(StatusItemControllerTest, AStatusNotifierHostsClicksAnchorThePanelWhereTheyCanBe) {
    testing::PrivateBus privateBus;
    auto controller = makeShownItem(privateBus);
    int leftClicks = 0;
    QObject::connect(controller.get(), &StatusItemController::leftClicked, [&] { ++leftClicks; });
    ASSERT_TRUE(controller->isShown());
    ASSERT_NE(controller->dbusMenu(), nullptr);
    // Frames are named from a folder of the item's own, under the runtime folder it was given.
    EXPECT_TRUE(controller->statusNotifierItem()->iconThemePath().startsWith(runtime.path()));
    EXPECT_TRUE(controller->statusNotifierItem()->iconName().isEmpty()) << "a frame just written";
    // A frame gets its name only once the host has had time to list the folder again. The clock
    // also serves as the controller's uptime, so advancing it passes the delay, and setting the
    // same frame again then publishes the name.
    clock.advance(TrayIconFolder::hostRelistDelay);
    controller->setImage(frame());
    EXPECT_FALSE(controller->statusNotifierItem()->iconName().isEmpty());
    // With no point known, the anchor is the top right pixel of the usable area: x = 1919 is the
    // last column of 1920, y = 28 the first row under the bar.
    EXPECT_EQ(controller->anchorRect(), QRect(1919, 28, 1, 1)) << "no click yet";

    pointer = QPoint(640, 500);  // off the bar: it tells nothing of the icon
    // The pointer had to leave the bar first, since on the bar it would replace this rejected
    // point. Rejected or not, each activation still counts as a left click, which gives the three
    // at the end.
    controller->hostActivated(QPoint(8, 19));
    EXPECT_EQ(controller->anchorRect(), QRect(1919, 28, 1, 1));
    controller->hostActivated(QPoint(1890, 14));
    EXPECT_EQ(controller->anchorRect(), QRect(1890, 14, 1, 1));
    controller->hostActivated(QPoint(8, 19));
    EXPECT_EQ(controller->anchorRect(), QRect(1890, 14, 1, 1)) << "the newest point on the icon";
    EXPECT_EQ(leftClicks, 3);
}

// A host's point that cannot be the icon's gives way to the pointer resting on the bar (MATE
// sends "0 25"); the host's menu opening notes the pointer too, so its "Open" hangs the panel
// from the icon rather than from an older click.
TEST_F(StatusItemControllerTest, PointsThatCannotBeTheIconsGiveWayToThePointerOnTheBar) {
    testing::PrivateBus privateBus;
    auto controller = makeShownItem(privateBus);

    struct Step {
        const char* name;
        QPoint pointer;
        std::optional<QPoint> activated;  // none: the host's menu opens
        QRect expected;
    };
    // The steps share one controller, so their order is part of the test: the second expects the
    // point noted in the first, and the fifth the one from the fourth. In the third the host's own
    // point is usable and wins over the pointer.
    const Step steps[] = {
        {"MATE's point, the pointer on the icon", {1150, 12}, QPoint(0, 25), {1150, 12, 1, 1}},
        {"the pointer has left the bar", {1150, 400}, QPoint(0, 25), {1150, 12, 1, 1}},
        {"a real click elsewhere", {5, 700}, QPoint(1890, 14), {1890, 14, 1, 1}},
        {"the menu opens from the icon", {1150, 10}, std::nullopt, {1150, 10, 1, 1}},
        {"the menu opens with the pointer off the bar", {700, 500}, std::nullopt, {1150, 10, 1, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        pointer = step.pointer;
        if (step.activated) {
            controller->hostActivated(*step.activated);
        } else {
            // Id 0 is the root of the D-Bus menu, so this is the host announcing that it opens the
            // whole menu.
            controller->dbusMenu()->AboutToShow(0);
        }
        EXPECT_EQ(controller->anchorRect(), step.expected);
    }
}

// Plasma hands a token over before each click; it is the panel's for that click only.
TEST_F(StatusItemControllerTest, AnActivationTokenIsKeptForTheNextClickOnly) {
    testing::PrivateBus privateBus;
    auto controller = makeShownItem(privateBus);
    QDBusConnection host = privateBus.connect(QStringLiteral("host"));
    QDBusMessage provide = QDBusMessage::createMethodCall(
        controller->statusNotifierItem()->serviceName(), "/StatusNotifierItem",
        "org.kde.StatusNotifierItem", "ProvideXdgActivationToken");
    provide << QStringLiteral("token-1");
    // Caller and item live in the same thread. A blocking call would wait for an answer that only
    // this thread's event loop can deliver, so the call is sent asynchronously and the loop is
    // spun until it finishes.
    const QDBusPendingCall pending = host.asyncCall(provide);
    ASSERT_TRUE(testing::spinUntil([&] { return pending.isFinished(); }));
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();

    int leftClicks = 0;
    QObject::connect(controller.get(), &StatusItemController::leftClicked, [&] { ++leftClicks; });
    controller->hostActivated(QPoint(1890, 14));
    // A second click without a new token. The variable is looked at after both, when neither may
    // have left it set for processes started later.
    controller->hostActivated(QPoint(1890, 14));
    EXPECT_EQ(leftClicks, 2);
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) << "never left behind";
}

TEST_F(StatusItemControllerTest, DescriptionIsTheTooltipAndImagesBecomeIcons) {
    auto controller = makeController();
    controller->setDescription("yippYippCPU: barking at Firefox");
    EXPECT_EQ(controller->toolTip(), "yippYippCPU: barking at Firefox");
    controller->setDescription("yippYippCPU: napping");
    EXPECT_EQ(controller->toolTip(), "yippYippCPU: napping");

    const SkinImage barking = skins.skin("pixel")->frames(DogMood::barking).front();
    controller->setImage(barking);
    EXPECT_FALSE(controller->icon().isMask()) << "coloured frames keep their colours";
    controller->setImage(frame());
    EXPECT_TRUE(controller->icon().isMask()) << "template frames are masks";
    // A tray asking for 22 pixels gets the frame drawn for 22 pixels, unscaled.
    const QImage drawn = controller->icon().pixmap(QSize(22, 22)).toImage();
    // Guards the index used below: entry 2 of traySizes is the 22 pixel drawing only while
    // traySides keeps this order.
    ASSERT_EQ(traySides[2], 22);
    // QImage compares formats too, so both sides are brought to the same one before their pixels
    // are compared.
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              frame().traySizes[2].convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(StatusItemControllerTest, NamesInTheTooltipStayPlainTextForEitherKindOfTray) {
    const QString hostile = QStringLiteral("yippYippCPU: barking at <h1>BIG & bold");
    for (const bool sni : {false, true}) {
        // Set before the controller is made, so each round gets a fresh one for its kind of tray.
        statusNotifierHost = sni;
        auto controller = makeController();
        controller->setDescription(hostile);
        const QString tip = controller->toolTip();
        EXPECT_FALSE(tip.contains(QStringLiteral("<h1>"))) << tip.toStdString();
        if (sni) {
            EXPECT_EQ(tip, QStringLiteral("yippYippCPU: barking at &lt;h1&gt;BIG &amp; bold"));
            // Screen readers get the words themselves.
            EXPECT_EQ(controller->statusNotifierItem()->iconAccessibleDesc(), hostile);
        } else {
            // What QToolTip shows: the rendered text is exactly the name, with no heading.
            QTextDocument shown;
            // Reads the tooltip as rich text would be: the escaped &lt;h1&gt; must come back as
            // the literal characters, while an unescaped tag would turn into a heading and vanish
            // from the plain text.
            shown.setHtml(tip);
            EXPECT_EQ(shown.toPlainText(), hostile);
            EXPECT_TRUE(Qt::mightBeRichText(tip)) << "so QToolTip decodes the entities";
        }
        controller->setDescription("yippYippCPU: napping");
        EXPECT_EQ(controller->toolTip(), "yippYippCPU: napping") << "plain stays";
    }
}

TEST_F(StatusItemControllerTest, WaitsForATrayShowsOnceItAppearsAndLogsOnce) {
    trayAvailable = false;
    auto controller = makeController();
    controller->setImage(frame());
    EXPECT_FALSE(controller->isShown());
    const testing::RecordingLogSink::Line waiting{LogLevel::info, "shell",
                                                  "no system tray yet; waiting for one"};
    EXPECT_EQ(sink->lines, std::vector{waiting});

    // Three looks in vain; the log is compared again at the end and must still hold the single
    // line.
    clock.advance(StatusItemController::trayPollInterval * 3);
    EXPECT_FALSE(controller->isShown());

    trayAvailable = true;
    // The last look was at three intervals, so the next is due at four. Stopping 0.01 s short
    // shows that the tray is found by polling, and the remaining 0.01 s brings that look.
    clock.advance(StatusItemController::trayPollInterval - 0.01);
    EXPECT_FALSE(controller->isShown()) << "noticed at the next look only";
    clock.advance(0.01);
    EXPECT_TRUE(controller->isShown());
    EXPECT_EQ(clock.pendingCount(), 0u) << "no more looking";
    EXPECT_EQ(sink->lines, std::vector{waiting});
}

TEST_F(StatusItemControllerTest, WithATrayFromTheStartTheIconShowsWithItsFirstImage) {
    auto controller = makeController();
    EXPECT_FALSE(controller->isShown()) << "an icon without an image waits";
    // The tray was there at construction, so no polling timer may have been started; only the
    // image is awaited.
    EXPECT_EQ(clock.pendingCount(), 0u);
    controller->setImage(frame());
    EXPECT_TRUE(controller->isShown());
    EXPECT_TRUE(sink->lines.empty());
}

}  // namespace
}  // namespace yipp
