// The window's size on the screen it opens on. The unit run uses the offscreen screen Qt gives;
// two more runs give it a 1366 × 768 screen at 1× and at 2× (YIPP_TEST_SCREEN says which), and
// keep a picture of each for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <memory>

#include "app/history/history_chart.hpp"
#include "app/history/history_window.hpp"
#include "tests/app/history/history_fixture.hpp"
#include "tests/fakes/in_memory_defaults_store.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

class HistoryWindowScreenTest : public ::testing::Test {
protected:
    testing::HistoryFixture fixture;
    // Shared by the windows a test opens one after another, so a size kept by one can be read by
    // the next.
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();

    HistoryWindowServices services() {
        HistoryWindowServices chosen = fixture.services();
        chosen.defaults = defaults;
        return chosen;
    }

    static void showAndLoad(HistoryWindow& window) {
        ASSERT_TRUE(testing::loadsAfter(window, [&] { window.show(); }));
        QCoreApplication::processEvents();
    }
};

// "1366x768@2" as the screen's logical size and its scale; none in the plain unit run.
struct AskedScreen {
    // Counted in device pixels, before scaling. The test divides by the scale to get the size Qt
    // reports, so 1366x768@2 means a screen of 683 × 384.
    QSize pixels;
    int scale = 1;
};

std::optional<AskedScreen> askedScreen() {
    const QString asked = qEnvironmentVariable("YIPP_TEST_SCREEN");
    const auto parts = asked.split(QRegularExpression("[x@]"));
    // An unset variable is an empty string, which splits into one part and so means no screen was
    // asked for. "1366x768@2" splits into 1366, 768 and 2.
    if (parts.size() != 3) return std::nullopt;
    return AskedScreen{QSize(parts[0].toInt(), parts[1].toInt()), parts[2].toInt()};
}

TEST_F(HistoryWindowScreenTest, OpensAtASizeThatFitsItsScreen) {
    fixture.writeDay(24 * 60);
    HistoryWindow window(services());
    showAndLoad(window);

    QScreen& screen = *window.screen();
    const QRect available = screen.availableGeometry();
    if (const auto asked = askedScreen()) {
        // Makes sure the run really got the screen it asked for; otherwise the size checks below
        // would pass or fail for the wrong screen.
        EXPECT_EQ(screen.geometry().size(), asked->pixels / asked->scale);
        EXPECT_DOUBLE_EQ(screen.devicePixelRatio(), asked->scale);
        const QString picture = QStringLiteral("history_window_%1x%2_at_%3x.png")
                                    .arg(asked->pixels.width())
                                    .arg(asked->pixels.height())
                                    .arg(asked->scale);
        EXPECT_TRUE(window.grab().save(QDir::current().filePath(picture)));
    }
    // The frame is checked and not just the contents, because the window's borders must be on the
    // screen too.
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "×" << window.frameGeometry().height() << " on "
        << available.width() << "×" << available.height();
    EXPECT_LE(window.height(), available.height() - 40) << "room for a title bar";
    // Both charts and a few rows of the table still show.
    EXPECT_GE(window.cpuChart().height(), window.cpuChart().minimumHeight());
    EXPECT_GE(window.memoryChart().height(), window.memoryChart().minimumHeight());
    EXPECT_GE(window.table().height(), 2 * window.table().verticalHeader()->defaultSectionSize());
    EXPECT_TRUE(window.rect().contains(window.table().geometry()));
}

TEST_F(HistoryWindowScreenTest, RemembersItsSizeWithinTheScreen) {
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The margins of 40 and 60 are wider than what the window itself leaves free, so this size
    // comes back unchanged. A room of 683 × 384 gives 640 × 324; a large one gives 640 × 360.
    const QSize chosen(std::min(640, room.width() - 40), std::min(360, room.height() - 60));
    {
        HistoryWindow window(services());
        showAndLoad(window);
        window.resize(chosen);
        // The size is looked for in the store after the window is closed and destroyed. The block
        // ends its life before the next window opens.
        window.close();
    }
    EXPECT_EQ(defaults->integer(HistoryWindow::widthKey), chosen.width());
    EXPECT_EQ(defaults->integer(HistoryWindow::heightKey), chosen.height());
    {
        HistoryWindow window(services());
        showAndLoad(window);
        EXPECT_EQ(window.size(), chosen);
    }
    // A size kept from a much larger screen must be cut down to the present one when the window
    // opens.
    defaults->setInteger(HistoryWindow::widthKey, 5000);
    defaults->setInteger(HistoryWindow::heightKey, 4000);
    HistoryWindow window(services());
    showAndLoad(window);
    EXPECT_LT(window.width(), room.width());
    EXPECT_LT(window.height(), room.height());
}

TEST(HistoryWindowOpeningSize, FitsTheRoomAndKeepsItsMinimum) {
    struct Case {
        QRect available;
        std::optional<QSize> kept;
        QSize size;
    };
    const QSize minimum(400, 300);
    // The expected sizes leave 16 free across and 48 down: 1366 × 740 allows 1350 × 692, so the
    // preferred width of 1000 stays and the height is cut. A kept size is limited in the same way.
    // The minimum wins over the room, so 300 × 200 still gives 400 × 300, and an invalid kept size
    // of -1 × -1 counts as none.
    const std::vector<Case> cases{
        {QRect(0, 0, 1920, 1050), std::nullopt, HistoryWindow::preferredSize},
        {QRect(0, 0, 1366, 740), std::nullopt, QSize(1000, 692)},
        {QRect(0, 0, 683, 370), std::nullopt, QSize(667, 322)},
        {QRect(0, 0, 1920, 1050), QSize(1200, 900), QSize(1200, 900)},
        {QRect(0, 0, 1366, 740), QSize(1600, 1000), QSize(1350, 692)},
        {QRect(0, 0, 300, 200), std::nullopt, minimum},
        {QRect(0, 0, 1920, 1050), QSize(-1, -1), HistoryWindow::preferredSize},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(HistoryWindow::openingSize(each.available, each.kept, minimum), each.size)
            << each.available.width() << "×" << each.available.height();
    }
}

}  // namespace
}  // namespace yipp
