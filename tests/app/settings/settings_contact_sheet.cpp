// The settings window's General tab with Advanced open and its Dog tab, in a light and a dark
// palette, contact_sheet_settings_palettes.png in the working directory, for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

#include "app/settings/settings_view.hpp"
#include "tests/app/settings/settings_window_fixture.hpp"
#include "tests/support/dark_palette.hpp"

namespace yipp {
namespace {

class SettingsContactSheet : public testing::SettingsWindowFixture {};

TEST_F(SettingsContactSheet, GeneralAndDogTabsLightAndDark) {
    std::vector<QPixmap> shots;
    const QPalette light = QApplication::palette();
    for (const QPalette& palette : {light, testing::darkPalette()}) {
        QApplication::setPalette(palette);
        SettingsView view(services());
        view.show();
        auto* tabs = view.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        view.findChild<QToolButton*>("advancedToggle")->click();
        QCoreApplication::processEvents();
        shots.push_back(view.grab());
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        shots.push_back(view.grab());
    }
    QApplication::setPalette(light);
    QImage sheet(shots[0].width() * 2, shots[0].height() * 2, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    for (std::size_t index = 0; index < shots.size(); ++index) {
        painter.drawPixmap(static_cast<int>(index % 2) * shots[0].width(),
                           static_cast<int>(index / 2) * shots[0].height(), shots[index]);
    }
    painter.end();
    ASSERT_TRUE(sheet.save(QDir::current().filePath("contact_sheet_settings_palettes.png")));
}

}  // namespace
}  // namespace yipp
