// The dog's tray icon in a real XEmbed tray (trayer on a private Xvfb), clicked with xdotool.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dog/skin_registry.hpp"
#include "app/dog/status_item_controller.hpp"
#include "tests/fakes/manual_clock.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/qt_on_display.hpp"
#include "tests/support/spawned_process.hpp"
#include "tests/support/test_display.hpp"

namespace yipp {
namespace {

using testing::SpawnedProcess;
using testing::VirtualDisplay;

// Runs the event loop until `done` holds or five seconds pass.
bool processEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        // The deadline is looked at only after the condition, so something already true succeeds
        // without running a single event.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is waiting, so without this pause the loop
        // would keep a processor busy.
        QThread::msleep(10);
    }
    return true;
}

// Clicks `at` until `answered` holds: the tray maps the docked icon a moment after it has a
// place, and clicks before that go to the panel.
bool clickUntil(const std::string& display, const QPoint& at, std::vector<std::string> click,
                const std::function<bool()>& answered) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // Moving and clicking go into one xdotool run, so the pointer is already on the icon when
        // the button goes down.
        std::vector<std::string> arguments{"xdotool", "mousemove", std::to_string(at.x()),
                                           std::to_string(at.y())};
        arguments.insert(arguments.end(), click.begin(), click.end());
        SpawnedProcess xdotool(arguments, display);
        // This blocks the event loop, so the click is handled only in the loop below.
        xdotool.waitForExit();
        // The application gets 200 milliseconds to answer before the next click. Clicking again
        // straight away could count one answer twice, which would spoil callers that wait for
        // exactly one left click.
        const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < retry) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (answered()) return true;
        }
    }
    return false;
}

TEST(StatusItemInXEmbedTray, DocksWhenTheTrayAppearsAndAnswersClicks) {
    VirtualDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "Xvfb could not start";
    // The application has to exist before the controller makes its icon and menu, and has to
    // outlive them. Being declared first, it is destroyed after the controller.
    testing::QtOnDisplay qt(display.name());
    testing::ManualClock clock;
    auto sink = std::make_shared<testing::RecordingLogSink>();
    // No faked desktop is passed here, so tray, pointer and Control key come from the real
    // display. Only the clock is manual.
    StatusItemController controller(clock, Logger(sink, "shell"));
    EXPECT_EQ(sink->lines.size(), 1u) << "waiting for a tray";

    std::string title = "Mute bark";
    int fills = 0;
    int leftClicks = 0;
    QObject::connect(&controller, &StatusItemController::leftClicked, [&] { ++leftClicks; });
    controller.setMenuProvider([&](QMenu& menu) {
        ++fills;
        menu.addAction(QString::fromStdString(title));
    });
    SkinRegistry skins;
    controller.setImage(skins.skin("pixel")->frames(DogMood::napping).front());
    EXPECT_FALSE(controller.isShown());

    // Started only now, after the controller has found no tray and has an image waiting. The bar
    // sits at the top left, 120 by 24 pixels.
    SpawnedProcess trayer({"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel",
                           "--width", "120", "--heighttype", "pixel", "--height", "24"},
                          display.name());
    // Qt has to learn of the new tray through X events first. Real time does not move the manual
    // clock, so the controller's next look is then brought about by hand.
    ASSERT_TRUE(processEventsUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    clock.advance(StatusItemController::trayPollInterval);
    EXPECT_TRUE(controller.isShown());
    // Showing the icon only asks the tray to take it in. Its place is known some events later, and
    // the clicks below need that place.
    ASSERT_TRUE(processEventsUntil([&] { return !controller.trayIcon().geometry().isEmpty(); }))
        << "docked";
    const QRect geometry = controller.trayIcon().geometry();
    EXPECT_EQ(controller.anchorRect(), geometry) << "an XEmbed tray tells where the icon is";

    title = "Settings…";
    // The provider may have run before this point, when it was set. From 0 the count covers the
    // right click alone, and the new title shows that the menu was filled after the change.
    fills = 0;
    // Button 3 is the right button in X, and button 1 further down is the left one.
    ASSERT_TRUE(clickUntil(display.name(), geometry.center(), {"click", "3"},
                           [&] { return controller.menu().isVisible(); }));
    ASSERT_EQ(controller.menu().actions().size(), 1);
    EXPECT_EQ(controller.menu().actions().front()->text(), "Settings…");
    EXPECT_EQ(fills, 1) << "one menu, filled once";
    EXPECT_EQ(leftClicks, 0);
    controller.menu().hide();

    // An open popup menu grabs the mouse, so the left click must wait until it has gone or it
    // would only reach the menu.
    ASSERT_TRUE(processEventsUntil([&] { return !controller.menu().isVisible(); }));
    EXPECT_TRUE(clickUntil(display.name(), geometry.center(), {"click", "1"},
                           [&] { return leftClicks == 1; }));
    // Still 1 after the left click, so that click did not fill the menu again.
    EXPECT_EQ(fills, 1);

    title = "Quit yippYippCPU";
    // Control goes down, the button is clicked and Control comes up in one run. A key left down
    // would turn later clicks into Control clicks.
    EXPECT_TRUE(clickUntil(display.name(), geometry.center(),
                           {"keydown", "ctrl", "click", "1", "keyup", "ctrl"},
                           [&] { return controller.menu().isVisible(); }));
    EXPECT_EQ(controller.menu().actions().front()->text(), "Quit yippYippCPU");
    EXPECT_EQ(leftClicks, 1) << "Control + click is the menu's";
    controller.menu().hide();
}

}  // namespace
}  // namespace yipp
