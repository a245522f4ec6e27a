// The About window in a light and a dark palette, contact_sheet_about.png in the working
// directory, for a person to look at: the link marks beside the links, tinted like the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "app/shell/about_dialog.hpp"
#include "tests/support/dark_palette.hpp"

namespace yipp {
namespace {

TEST(AboutContactSheet, LightAndDark) {
    std::vector<QPixmap> shots;
    const QPalette light = QApplication::palette();
    for (const QPalette& palette : {light, testing::darkPalette()}) {
        QApplication::setPalette(palette);
        AboutDialog dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.adjustSize();
        shots.push_back(dialog.grab());
    }
    QApplication::setPalette(light);
    constexpr int zoom = 2;
    QImage sheet((shots[0].width() + shots[1].width()) * zoom,
                 std::max(shots[0].height(), shots[1].height()) * zoom, QImage::Format_ARGB32);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    painter.scale(zoom, zoom);
    painter.drawPixmap(0, 0, shots[0]);
    painter.drawPixmap(shots[0].width(), 0, shots[1]);
    painter.end();
    ASSERT_TRUE(sheet.save(QDir::current().filePath("contact_sheet_about.png")));
}

}  // namespace
}  // namespace yipp
