/*
 * Drives the history window over a generated stretch of history and checks its table, charts,
 * hover texts and CSV export. A test usually writes the history file first, opens a window on it,
 * and waits for the loaded signal before reading anything, since loading ends later than the call
 * that starts it. Most expected numbers follow from the curves in HistoryFixture::writeDay and
 * from the fixture's clock, which stands at the end of the data. Changing either one changes the
 * figures here.
 */
#include "app/history/history_window.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <QAreaSeries>
#include <QHeaderView>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>
#include <fstream>
#include <iterator>

#include "app/history/history_chart.hpp"
#include "app/history/history_colors.hpp"
#include "app/history/history_texts.hpp"
#include "core/history/history_csv.hpp"
#include "tests/app/history/history_fixture.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

using testing::fixtureBrowser;
using testing::fixtureBuild;
using testing::spinUntil;

class HistoryWindowTest : public ::testing::Test {
protected:
    testing::HistoryFixture fixture;

    // The action is passed in and not run beforehand, so that the listener is connected before the
    // load begins and cannot miss its signal.
    void waitForLoad(HistoryWindow& window, const std::function<void()>& action) {
        ASSERT_TRUE(testing::loadsAfter(window, action));
    }

    // Reads the cells in the order shown, so the result also tells how the table is sorted.
    std::vector<std::string> column(const QTableWidget& table, int index) {
        std::vector<std::string> cells;
        for (int row = 0; row < table.rowCount(); ++row) {
            cells.push_back(table.item(row, index)->text().toStdString());
        }
        return cells;
    }

    std::vector<QString> seriesNames(const HistoryChart& chart) {
        std::vector<QString> names;
        for (QAbstractSeries* series : chart.chart()->series()) names.push_back(series->name());
        return names;
    }
};

TEST_F(HistoryWindowTest, TheTableListsTheSpansHeaviestAndSorts) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastHour); });

    QTableWidget& table = window.table();
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"make", "Browser", "Editor"}));
    // make: 180 % of a core for the last 29 minutes is 0.87 core-hours; the editor 5 % for 60.
    EXPECT_EQ(table.item(0, 1)->text(), "0.87");
    // The columns used here are 1 for core-hours, 2 for peak memory, 3 for mean memory, 4 for
    // barks and 5 for kills by the system.
    EXPECT_EQ(table.item(2, 1)->text(), "0.05");
    // make's 900 MB over the 29 of the hour's 60 minutes it ran: 435 MB on average.
    EXPECT_EQ(column(table, 3), (std::vector<std::string>{"414.8 MB", "2.16 GB", "381.5 MB"}));
    // The bark falls 20 seconds into the minute that starts exactly one hour before the clock, so
    // this also checks that the span includes its first minute.
    EXPECT_EQ(column(table, 4), (std::vector<std::string>{"0", "1", "0"}));
    EXPECT_EQ(column(table, 5), (std::vector<std::string>{"1", "0", "0"}));

    table.sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Browser", "make", "Editor"}));
    table.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Editor", "Browser", "make"}));

    // The longer span reverses make and the browser. In the last hour the browser has 6 of its 11
    // burst minutes and stays below make's 0.87 core-hours; over the two hours written it uses
    // about 1.2. The ascending order chosen above therefore gives Editor, make, Browser.
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastDay); });
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Editor", "make", "Browser"}))
        << "the user's order stays";
    table.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Browser", "make", "Editor"}));
}

// At the size it opens with, the charts have most of the height and every header reads whole.
TEST_F(HistoryWindowTest, TheChartsGetTheRoomAndTheHeadersTheirWidth) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    window.resize(900, 760);
    waitForLoad(window, [&] { window.show(); });

    const QTableWidget& table = window.table();
    EXPECT_GT(window.cpuChart().height(), table.height());
    EXPECT_GT(window.memoryChart().height(), table.height() * 3 / 4);
    EXPECT_GE(table.height(), 100) << "room for a few rows";
    const QHeaderView& header = *table.horizontalHeader();
    // A section narrower than its text would show a shortened header, so each is measured with the
    // header's own font.
    for (int section = 0; section < table.columnCount(); ++section) {
        const QString text = table.horizontalHeaderItem(section)->text();
        EXPECT_GE(header.sectionSize(section), header.fontMetrics().horizontalAdvance(text))
            << text.toStdString();
    }
}

TEST_F(HistoryWindowTest, AClickOnARowChartsThatAppAlone) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastDay); });
    // The order is fixed: the shading first, then the machine, then the apps from the heaviest
    // down, and the events last.
    EXPECT_EQ(seriesNames(window.cpuChart()),
              (std::vector<QString>{"Strain", "All CPUs", "Browser", "make", "Editor", "Events"}));

    const int row = window.table().findItems("make", Qt::MatchExactly).front()->row();
    // The signal is emitted directly, which needs no pointer position and works although the
    // window is never shown.
    waitForLoad(window, [&] { emit window.table().cellClicked(row, 0); });
    EXPECT_EQ(window.alone(), fixtureBuild);
    // The memory chart has no series for the machine, unlike the CPU and disk charts.
    EXPECT_EQ(seriesNames(window.memoryChart()),
              (std::vector<QString>{"Strain", "make", "Events"}));
    EXPECT_EQ(seriesNames(window.diskChart()),
              (std::vector<QString>{"Strain", "All disks", "make", "Events"}));
    auto* allApps = window.findChild<QPushButton*>("allApps");
    // isHidden is asked because isVisible would be false for any child of a window that has not
    // been shown.
    EXPECT_FALSE(allApps->isHidden());
    waitForLoad(window, [&] { allApps->click(); });
    EXPECT_EQ(window.alone(), std::nullopt);
}

// Gives null both when the name is missing and when the series is an area, since QAreaSeries is
// not a QXYSeries. The shading and the machine's areas are found with areaNamed.
QXYSeries* seriesNamed(const HistoryChart& chart, const QString& name) {
    for (QAbstractSeries* series : chart.chart()->series()) {
        if (series->name() == name) return qobject_cast<QXYSeries*>(series);
    }
    return nullptr;
}

TEST_F(HistoryWindowTest, HoveringAMarkOrALineTellsItsExactText) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastDay); });
    const HistoryChart& chart = window.cpuChart();

    QXYSeries* marks = seriesNamed(chart, "Events");
    ASSERT_NE(marks, nullptr);
    // In order of time: the bark and the snooze in the middle minute, then the system's kill.
    ASSERT_EQ(marks->count(), 3);
    emit marks->hovered(marks->at(0), true);
    const QString barkTime = HistoryTexts::time(window.data().events[0].time, QLocale(), false);
    EXPECT_EQ(chart.lastHoverText(), barkTime + " Barked at Browser (CPU)");
    // The time axis counts milliseconds, so this point lies 1.5 seconds after the mark and must
    // still find it.
    emit marks->hovered(marks->at(2) + QPointF(1500, 0), true);
    EXPECT_TRUE(chart.lastHoverText().endsWith("The system stopped make to free memory (kernel)"))
        << chart.lastHoverText().toStdString();

    QXYSeries* browser = seriesNamed(chart, "Browser");
    ASSERT_NE(browser, nullptr);
    // The first series is the heaviest app, the browser. Its point 60 is the middle of the 120
    // minutes, inside the burst, where the CPU is 250 and the peak 250 × 1.3 = 325.
    const HistoryPoint& point = window.data().cpuSeries[0].points[60];
    // Ten seconds into the minute must still tell that minute. The height given is 0 and not the
    // line's 250, so the text has to come from the time.
    emit browser->hovered(QPointF(point.start.unixSeconds() * 1000 + 10'000, 0), true);
    EXPECT_EQ(chart.lastHoverText(), HistoryTexts::time(point.start, QLocale(), false) + " " +
                                         HistoryTexts::usage(point.usage, Resource::cpu));
    EXPECT_TRUE(chart.lastHoverText().contains("Browser: 250% CPU, peak 325%"));
}

QAreaSeries* areaNamed(const HistoryChart& chart, const QString& name) {
    for (QAbstractSeries* series : chart.chart()->series()) {
        auto* area = qobject_cast<QAreaSeries*>(series);
        if (area && area->name() == name) return area;
    }
    return nullptr;
}

// A missing area gives an empty list, so the size checks in the test fail cleanly instead of
// reading through a null pointer.
QList<QPointF> areaPoints(const HistoryChart& chart, const QString& name) {
    const QAreaSeries* area = areaNamed(chart, name);
    return area ? area->upperSeries()->points() : QList<QPointF>{};
}

// The disk chart: the machine's disk as an area, the apps that read or wrote as lines in MB/s,
// the minutes of I/O strain shaded (and only those), a bark about the disk marked.
TEST_F(HistoryWindowTest, TheDiskChartShowsTheWritersWithIOStrainShaded) {
    fixture.writeDay(120);
    HistoryStore store(fixture.file);
    ASSERT_TRUE(store.openForWriting());
    const Date barkTime = fixture.clock.now().adding(-600);
    // Adds a bark about the disk to the generated history, whose own bark is about the CPU. It is
    // written before the window opens, so the first load already has it.
    ASSERT_TRUE(store.writeEvents({HistoryEvent{barkTime, HistoryEventKind::bark, fixtureBuild,
                                                "make", Resource::disk, "strain"}}));
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastHour); });
    const HistoryChart& chart = window.diskChart();

    EXPECT_EQ(seriesNames(chart),
              (std::vector<QString>{"Strain", "All disks", "make", "Browser", "Events"}))
        << "the editor touched no disk";
    // Each minute is shaded from its start to the next, at the top when the disk was strained.
    const auto& minutes = window.data().machine;
    const auto shade = areaPoints(chart, "Strain");
    // Two points for each minute, its start and its end, so the start of minute i is at 2 * i.
    ASSERT_EQ(shade.size(), 2 * minutes.size());
    int strained = 0;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        EXPECT_EQ(shade[2 * i].y() > 0, minutes[i].strain.disk) << i;
        strained += minutes[i].strain.disk ? 1 : 0;
    }
    // The build writes hardest while the phase is strictly between 0.85 and 0.95. Of 120 minutes
    // those are numbers 103 to 113, which makes 11.
    EXPECT_EQ(strained, 11);
    const auto cpuShade = areaPoints(window.cpuChart(), "Strain");
    ASSERT_EQ(cpuShade.size(), shade.size());
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        EXPECT_EQ(cpuShade[2 * i].y() > 0, minutes[i].strain.cpu) << "the CPU's own, " << i;
    }

    // 120 MB/s with the machine's 2 MB/s beside: the axis rises to 200 in steps of 50.
    const auto* axis = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->max(), 200);
    EXPECT_EQ(axis->labelFormat(), "%.0f MB/s");
    QXYSeries* make = seriesNamed(chart, "make");
    ASSERT_NE(make, nullptr);
    // points() returns a copy, so it is kept in one list; the iterators below must both come from
    // the same one.
    const QList<QPointF> makePoints = make->points();
    const auto highest =
        std::max_element(makePoints.begin(), makePoints.end(),
                         [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // 120,000,000 bytes per second are 117,187.5 KiB. Kept as a whole number that is about 0.0005
    // MB/s off, within the tolerance of 0.001.
    EXPECT_NEAR(highest->y(), 120, 0.001) << "to the KiB per second the file keeps";
    emit make->hovered(*highest, true);
    EXPECT_TRUE(chart.lastHoverText().endsWith("make: 120 MB/s, peak 180 MB/s"))
        << chart.lastHoverText().toStdString();
    QAreaSeries* machine = areaNamed(chart, "All disks");
    ASSERT_NE(machine, nullptr);
    // The same minute on the machine's area: the build's 120 MB/s and the 2 MB/s the fixture adds
    // beside it.
    emit machine->hovered(*highest, true);
    EXPECT_TRUE(chart.lastHoverText().endsWith("All disks: 122 MB/s"))
        << chart.lastHoverText().toStdString();

    QXYSeries* marks = seriesNamed(chart, "Events");
    // Just the bark added above. The fixture's bark is about the CPU and is left out here, and the
    // system's kill is marked on the memory chart.
    ASSERT_EQ(marks->count(), 1);
    emit marks->hovered(marks->at(0), true);
    EXPECT_TRUE(chart.lastHoverText().endsWith("Barked at make (disk)"));
    EXPECT_EQ(seriesNamed(window.memoryChart(), "Events")->count(), 1) << "the system's kill";
}

TEST_F(HistoryWindowTest, TheTableRanksByDisk) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastHour); });
    QTableWidget& table = window.table();
    // The column numbers below mean nothing if the columns move, so the headers are checked first
    // and end the test when they differ.
    ASSERT_EQ(table.horizontalHeaderItem(6)->text(), "Disk total");
    ASSERT_EQ(table.horizontalHeaderItem(7)->text(), "Peak disk");
    // Over the hour make writes about 95 GB, 11 minutes at 120 MB/s and 18 at 15 MB/s, against
    // about 3.7 GB for the browser at a steady 1 MB/s.
    table.sortByColumn(6, Qt::DescendingOrder);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"make", "Browser", "Editor"}));
    // The peaks as the file keeps them, in whole KiB per second.
    EXPECT_EQ(column(table, 7), (std::vector<std::string>{"180 MB/s", "4.1 MB/s", "0 MB/s"}));
    EXPECT_EQ(column(table, 6)[2], "0 bytes");
    table.sortByColumn(7, Qt::AscendingOrder);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Editor", "Browser", "make"}));
}

// A first click on a number's header puts the most first, as a list of heavy apps should.
TEST_F(HistoryWindowTest, AClickOnAHeaderSortsTheMostFirst) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] {
        window.showSpan(HistorySpan::lastHour);
        window.show();
    });
    QTableWidget& table = window.table();
    QHeaderView& header = *table.horizontalHeader();
    // The position is worked out in the viewport's coordinates and the click is sent to the
    // viewport, since that is the part of a header that receives the mouse.
    const auto click = [&](int section) {
        const QPoint middle(
            header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
            header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    };
    struct Case {
        int section;
        std::vector<std::string> names;
    };
    // The clicks build on each other, so the order of the rows matters. Another click on the same
    // column turns the order round. On the barks column make and the editor both have 0, and make
    // stays ahead because the CPU sort before it left them so.
    const std::vector<Case> clicks{
        {2, {"Browser", "make", "Editor"}},  // peak memory, the largest first
        {2, {"Editor", "make", "Browser"}},  // again: the smallest first
        {3, {"Browser", "make", "Editor"}},  // mean memory
        {1, {"make", "Browser", "Editor"}},  // CPU time
        {4, {"Browser", "make", "Editor"}},  // barks, then in the order before
        {0, {"Browser", "Editor", "make"}},  // names from A
        {0, {"make", "Editor", "Browser"}},
    };
    for (const Case& each : clicks) {
        click(each.section);
        EXPECT_EQ(column(table, 0), each.names) << "after a click on column " << each.section;
    }
}

// An app has one colour in both charts and the table, and the same one in a new window.
TEST_F(HistoryWindowTest, AnAppHasOneColourInEveryViewAndEveryOpening) {
    fixture.writeDay(120);
    // Filled by the first window and compared with the second, so it has to outlive both.
    std::map<std::string, QColor> first;
    for (int opening = 0; opening < 2; ++opening) {
        HistoryWindow window(fixture.services());
        waitForLoad(window, [&] { window.showSpan(HistorySpan::lastDay); });
        for (int row = 0; row < window.table().rowCount(); ++row) {
            const QTableWidgetItem& name = *window.table().item(row, 0);
            const std::string app = name.text().toStdString();
            const QColor swatch = name.data(HistoryWindow::colorRole).value<QColor>();
            for (const HistoryChart* chart : {&window.cpuChart(), &window.memoryChart()}) {
                const QXYSeries* line = seriesNamed(*chart, name.text());
                ASSERT_NE(line, nullptr) << app;
                EXPECT_EQ(line->pen().color(), swatch) << app;
            }
            // The disk charts only those that read or wrote.
            if (const QXYSeries* line = seriesNamed(window.diskChart(), name.text())) {
                EXPECT_EQ(line->pen().color(), swatch) << app;
            } else {
                // The editor is the one app written without disk figures, so no other may lack a
                // line here.
                EXPECT_EQ(app, "Editor");
            }
            if (opening == 0) first[app] = swatch;
            EXPECT_EQ(first[app], swatch) << app;
        }
        // Looking up an unknown name adds it to the map, so on the second opening this also shows
        // that no new app turned up.
        EXPECT_EQ(first.size(), 3u);
        EXPECT_NE(first["Browser"], first["make"]);
        EXPECT_NE(first["make"], first["Editor"]);
        EXPECT_NE(first["Browser"], first["Editor"]);
    }
}

TEST_F(HistoryWindowTest, MarksTellTheirTextNearThePointerAndByKeyboard) {
    fixture.writeDay(120);
    HistoryWindow window(fixture.services());
    window.resize(900, 700);
    // The window is really shown here, because the marks need a laid-out chart before they have
    // positions to point at.
    waitForLoad(window, [&] {
        window.showSpan(HistorySpan::lastDay);
        window.show();
    });
    HistoryChart& chart = window.cpuChart();
    const auto& events = window.data().events;
    const QString bark =
        HistoryTexts::time(events[0].time, QLocale(), false) + " " + HistoryTexts::event(events[0]);

    const QPoint mark = chart.markPosition(0).toPoint();
    // Forty pixels below the mark is out of its reach, while the next move, a few pixels off, is
    // within it.
    QTest::mouseMove(chart.viewport(), mark + QPoint(0, 40));
    EXPECT_FALSE(chart.lastHoverText().contains("Barked")) << "too far from the mark";
    QTest::mouseMove(chart.viewport(), mark + QPoint(5, -4));
    // Just the start is compared. The bark and the snooze are 20 seconds apart, far less than a
    // pixel on a chart of a whole day, so the pointer is near both.
    EXPECT_TRUE(chart.lastHoverText().startsWith(bark)) << chart.lastHoverText().toStdString();

    chart.setFocus();
    // With no mark chosen yet, the first press of Right chooses the first one.
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_EQ(chart.selectedMark(), 0);
    EXPECT_TRUE(chart.lastHoverText().startsWith(bark));
    // A screen reader gets the same text as the one shown.
    EXPECT_EQ(chart.accessibleDescription(), chart.lastHoverText());
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_TRUE(chart.lastHoverText().endsWith("The system stopped make to free memory (kernel)"));
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_EQ(chart.selectedMark(), 2) << "the last stays chosen";
    QTest::keyClick(&chart, Qt::Key_Left);
    // One step back from the last of the three marks is the snooze, which the pointer could hardly
    // tell from the bark.
    EXPECT_TRUE(chart.lastHoverText().endsWith("Snoozed Browser (1 hour)"));
}

// CPU is a share of the online cores, however few of them this process may run on.
TEST_F(HistoryWindowTest, CoresAreTheOnlineOnesNotTheProcesssOwn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the first processor this thread may already use, since pinning it to one outside its
    // set could fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // cores is left out so that its default is worked out here, while the thread is pinned to one
    // processor. Building this before the pinning or after the restore would prove nothing.
    const HistoryWindowServices services{.file = fixture.file, .clock = fixture.clock};
    // Put back before the checks, so that the tests that follow do not run on a single processor
    // whatever the result.
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(services.cores, SystemInfo::logicalCores());
    EXPECT_EQ(services.cores, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST_F(HistoryWindowTest, ExportWritesTheSpanAsCSV) {
    // Three minutes are too few for the burst or the build, so make is absent and no strain is
    // recorded. The bark and snooze fall where i is 3 / 2 = 1, the last minute; the kill would
    // need i to be 3 / 5 = 0, which the loop never reaches.
    fixture.writeDay(3);
    HistoryWindow window(fixture.services());
    waitForLoad(window, [&] { window.showSpan(HistorySpan::lastHour); });
    const auto target = fixture.folder.root() / "export.csv";
    bool done = false;
    bool succeeded = false;
    // The connection stays for both exports in this test, and each one sets the two flags anew.
    QObject::connect(&window, &HistoryWindow::exported, [&](bool ok, const QString&) {
        done = true;
        succeeded = ok;
    });
    window.exportTo(QString::fromStdString(target.string()));
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(succeeded);
    // Opened as binary so that the \r\n line ends are compared as written.
    std::ifstream file(target, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    const std::string header =
        "time,type,name,key,cpu_mean_percent,cpu_peak_percent,memory_mean_bytes,"
        "memory_peak_bytes,event,resource,detail,machine_cpu_busy_percent,memory_pressure,strain,"
        "on_battery,disk_mean_bytes_per_second,disk_peak_bytes_per_second,"
        "machine_disk_bytes_per_second\r\n";
    ASSERT_TRUE(written.starts_with(header));
    // Three minutes of the machine, the browser and the editor, and the bark and snooze in the
    // last one; memory as the file keeps it, in whole KiB (420,000,000 bytes are 410,156 KiB),
    // and the disk in whole KiB per second (1,024,000 bytes per second are 1,000 KiB).
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1 + 3 * 3 + 2);
    EXPECT_NE(written.find("2023-11-15T01:13:00Z,machine,,,,,,,,,,"), std::string::npos);
    // The machine's own disk rate comes back as the exact 2,000,000, which is not a whole number
    // of KiB, so it is not rounded as the apps' rates are.
    EXPECT_NE(written.find(",normal,,no,,,2000000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("2023-11-15T01:13:00Z,usage,Browser,app:org.example.Browser.desktop,"),
              std::string::npos);
    EXPECT_NE(written.find(",,,,,,,,1024000,4096000,\r\n"), std::string::npos) << written;
    // The clock stands at 01:14:00 UTC, so the last minute starts at 01:13:00 and the events
    // follow 20 and 40 seconds later. The mean of 400,000,000 bytes is exactly 390,625 KiB and
    // comes back unchanged. The events come after the usage of their minute and leave the number
    // columns empty.
    EXPECT_NE(written.find("2023-11-15T01:13:00Z,usage,Editor,app:org.example.Editor.desktop,"
                           "5.00,12.00,400000000,419999744,,,,,,,,0,0,\r\n"
                           "2023-11-15T01:13:20Z,event,Browser,app:org.example.Browser.desktop,"
                           ",,,,bark,cpu,strain,,,,,,,\r\n"
                           "2023-11-15T01:13:40Z,event,Browser,app:org.example.Browser.desktop,"
                           ",,,,snooze,,oneHour,,,,,,,\r\n"),
              std::string::npos)
        << written;

    // Without this reset the wait below would end at once on the first export's result.
    done = false;
    // The folder does not exist, so the file cannot be opened. The failure must still arrive
    // through the exported signal, or the wait would run out.
    window.exportTo(QString::fromStdString((fixture.folder.root() / "none/x.csv").string()));
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(succeeded);
}

TEST_F(HistoryWindowTest, WithoutAFileItSaysSoAndShowsNothing) {
    HistoryWindow window(fixture.services());
    // The file was never written, yet the load must still end with its signal; what went wrong is
    // told by readable being false.
    waitForLoad(window, [&] { window.reload(); });
    EXPECT_FALSE(window.data().readable);
    EXPECT_EQ(window.table().rowCount(), 0);
}

}  // namespace
}  // namespace yipp
