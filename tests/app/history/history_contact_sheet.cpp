// The history window over a day of fixture history, in a light and a dark palette, side by side:
// contact_sheet_history.png in the working directory, for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "app/history/history_window.hpp"
#include "tests/app/history/history_fixture.hpp"
#include "tests/support/dark_palette.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

TEST(HistoryContactSheet, ADayLightAndDark) {
    testing::HistoryFixture fixture;
    fixture.writeDay(24 * 60);
    std::vector<QPixmap> shots;
    const QPalette light = QApplication::palette();
    for (const QPalette& palette : {light, testing::darkPalette()}) {
        QApplication::setPalette(palette);
        HistoryWindow window(fixture.services());
        window.resize(HistoryWindow::preferredSize);
        bool loaded = false;
        QObject::connect(&window, &HistoryWindow::loaded, [&] { loaded = true; });
        window.show();
        ASSERT_TRUE(testing::spinUntil([&] { return loaded; }));
        QCoreApplication::processEvents();
        shots.push_back(window.grab());
    }
    QApplication::setPalette(light);
    QImage sheet(shots[0].width() * 2, shots[0].height(), QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    for (std::size_t index = 0; index < shots.size(); ++index) {
        painter.drawPixmap(static_cast<int>(index) * shots[0].width(), 0, shots[index]);
    }
    painter.end();
    ASSERT_TRUE(sheet.save(QDir::current().filePath("contact_sheet_history.png")));
}

}  // namespace
}  // namespace yipp
