/*
 * Tests the settings window as a whole: the controller that makes and keeps it, its three tabs,
 * the message for a setting that could not be saved, and the Alt-key polling that follows the tab
 * on screen. Most checks build a SettingsView straight over the fixture's fakes; the controller is
 * used where the window's lifetime matters. The last test checks little by itself and instead
 * saves a picture of the tabs for a person to judge.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/settings/dog_settings.hpp"
#include "app/settings/exception_settings.hpp"
#include "app/settings/general_settings.hpp"
#include "app/settings/settings_view.hpp"
#include "app/settings/settings_window_controller.hpp"
#include "tests/app/settings/settings_window_fixture.hpp"

namespace yipp {
namespace {

class SettingsWindowTest : public testing::SettingsWindowFixture {};

TEST_F(SettingsWindowTest, FirstShowMakesTheWindowAndClosingOnlyHidesIt) {
    SettingsWindowController controller(services());
    EXPECT_EQ(controller.window(), nullptr) << "nothing until first shown";

    controller.show();
    SettingsView* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "yippYippCPU Settings");
    EXPECT_EQ(window->size(), QSize(480, 480));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so an exact match would be too strict.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2) << "centred";

    window->tabs()->setCurrentIndex(2);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), window) << "the same window comes back";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tabs()->currentIndex(), 2) << "with its state";
}

TEST_F(SettingsWindowTest, ThreeTabsWithLabelsAndIcons) {
    SettingsView view(services());
    ASSERT_EQ(view.tabs()->count(), 3);
    const QString labels[] = {"General", "Dog", "Exceptions"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.tabs()->tabText(i), labels[i]);
        EXPECT_FALSE(view.tabs()->tabIcon(i).pixmap(16, 16).isNull()) << labels[i].toStdString();
    }
}

// The General tab, "Advanced" folded and the history's longest line showing, is whole on
// screen: its last section is not below the fold.
TEST_F(SettingsWindowTest, TheGeneralTabFitsWithoutScrolling) {
    SettingsView view(services());
    view.show();
    QCoreApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(view.tabs()->widget(0));
    ASSERT_NE(area, nullptr);
    // A scroll bar whose maximum is 0 has nowhere to go, which means the content fits the
    // viewport. Events are processed first so that the layout has its final size.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0)
        << "content " << area->widget()->sizeHint().height() << " px, room "
        << area->viewport()->height() << " px";
}

// The store is made to refuse the write, so the box must fall back to the stored value and the
// message must appear. The next save that works has to hide the message again.
TEST_F(SettingsWindowTest, ASettingThatCannotBeSavedGoesBackAndTheWindowSaysSo) {
    SettingsView view(services());
    auto* mute = child<QCheckBox>(*view.general(), "muteBark");
    // child() reports a missing widget but carries on, so this stops the test before the null
    // pointer is used.
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(view.saveProblem()->isHidden());

    defaults->setFailing(true);
    mute->click();
    EXPECT_FALSE(mute->isChecked()) << "the box shows what is stored";
    EXPECT_FALSE(settings->soundMuted());
    EXPECT_FALSE(view.saveProblem()->isHidden());
    EXPECT_EQ(view.saveProblem()->textFormat(), Qt::PlainText);

    defaults->setFailing(false);
    mute->click();
    EXPECT_TRUE(mute->isChecked());
    EXPECT_TRUE(view.saveProblem()->isHidden());
}

// pendingCount() counts the readings scheduled on the manual clock. General and Exceptions each
// have a monitor, so the count of 1 after the last switch also shows that General's has stopped.
TEST_F(SettingsWindowTest, AltKeyMonitorsPollOnlyForTheTabOnScreen) {
    SettingsView view(services());
    view.show();
    EXPECT_EQ(clock.pendingCount(), 1u) << "General is on screen";
    view.tabs()->setCurrentIndex(1);
    EXPECT_EQ(clock.pendingCount(), 0u) << "the Dog tab has no monitor";
    view.tabs()->setCurrentIndex(2);
    EXPECT_EQ(clock.pendingCount(), 1u);
    view.hide();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// Every tab as the window shows it, then each tab's whole content with its extras open, into
// contact_sheet_settings.png in the working directory, for a person to look at.
TEST_F(SettingsWindowTest, ContactSheet) {
    settings->setBowl(Bowl::big, EntityKey::app("org.mozilla.firefox"));
    settings->setBowl(Bowl::bottomless, EntityKey::process("/usr/bin/blender"));
    settings->alwaysIgnore(EntityKey::app("org.gnome.Boxes"));
    settings->alwaysIgnore(EntityKey::process("/opt/zoom/zoom"));
    settings->snooze(EntityKey::app("com.slack.Slack"), start.adding(900));
    settings->snooze(EntityKey::process("/usr/lib/chromium/chromium"), start.adding(7200));

    SettingsView view(services());
    // A fixed locale keeps numbers and times in the picture the same on differently configured
    // machines.
    view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    view.show();
    const QSize cell = SettingsView::fixedSize;
    // These grabs come before the extras are opened below, so the first row shows the tabs in
    // their ordinary state.
    std::vector<QImage> windows;
    for (int i = 0; i < 3; ++i) {
        view.tabs()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        windows.push_back(view.grab().toImage());
    }

    // The second row: the extras, each tab's content at its full height.
    view.tabs()->setCurrentIndex(0);
    child<QToolButton>(*view.general(), "advancedToggle")->click();
    ASSERT_TRUE(QDir().mkpath(configFolder()));
    // A plain file where the autostart folder belongs makes the click below fail, which brings the
    // error row into the picture.
    QFile blocker(configFolder() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    child<QCheckBox>(*view.general(), "launchAtLogin")->click();
    // General is on screen, so its monitor takes this reading and the heading gains the seconds.
    // The loop below starts at index 0, so the tab is not hidden, which would reset the heading,
    // before it is grabbed.
    altHeld = true;
    poll();
    std::vector<QImage> contents;
    for (int i = 0; i < 3; ++i) {
        view.tabs()->setCurrentIndex(i);
        if (i == 1) view.dog()->breedButtons()[1]->click();
        QWidget* content = i == 0   ? static_cast<QWidget*>(view.general())
                           : i == 1 ? static_cast<QWidget*>(view.dog())
                                    : static_cast<QWidget*>(view.exceptions());
        QCoreApplication::processEvents();
        // Inside the scroll area a grab would stop at the viewport's edge. Growing the content to
        // its size hint brings the lower part in, and std::max keeps it from shrinking when the
        // hint is smaller.
        content->resize(content->width(),
                        std::max(content->height(), content->sizeHint().height()));
        contents.push_back(content->grab().toImage());
    }

    int secondRow = 0;
    for (const QImage& image : contents) secondRow = std::max(secondRow, image.height());
    constexpr int gap = 16;
    // Three columns with a gap on both sides of each: for 480-pixel windows that is 3 * 480 + 4 *
    // 16 = 1504 wide, with columns at 16, 512 and 1008. The second row is as tall as the tallest
    // content.
    QImage sheet(3 * cell.width() + 4 * gap, cell.height() + secondRow + 3 * gap,
                 QImage::Format_ARGB32);
    sheet.fill(QColor(120, 120, 130));
    QPainter painter(&sheet);
    for (int i = 0; i < 3; ++i) {
        const int x = gap + i * (cell.width() + gap);
        painter.drawImage(QPoint(x, gap), windows[static_cast<std::size_t>(i)]);
        painter.drawImage(QPoint(x, 2 * gap + cell.height()),
                          contents[static_cast<std::size_t>(i)]);
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    const QString path = QDir::current().filePath("contact_sheet_settings.png");
    ASSERT_TRUE(sheet.save(path));
    // Puts the picture's path into the test report, so it can be found from there.
    RecordProperty("contact_sheet", path.toStdString());
}

}  // namespace
}  // namespace yipp
