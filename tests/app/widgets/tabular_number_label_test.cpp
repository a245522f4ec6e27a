/*
 * Checks that TabularNumberLabel gives digits equal widths and paints its text inside its size
 * hint. The width test needs a font whose own digits differ, so it first searches the installed
 * ones and skips when none is found.
 */
#include "app/widgets/tabular_number_label.hpp"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <optional>

namespace yipp {
namespace {

// Counts the columns holding at least one pixel that isn't fully transparent; the break keeps a
// column from counting twice.
int inkedColumns(const QImage& image) {
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

// A font whose own digits differ in width, where there is one on this machine.
std::optional<QFont> proportionalDigitsFont() {
    for (const QString& family : QFontDatabase::families()) {
        const QFont font(family, 10);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(u'1') != metrics.horizontalAdvance(u'8')) return font;
    }
    return std::nullopt;
}

TEST(TabularNumberLabel, EveryDigitTakesTheSameWidth) {
    const std::optional<QFont> font = proportionalDigitsFont();
    if (!font) GTEST_SKIP() << "no installed font has digits of different widths";
    TabularNumberLabel narrow;
    TabularNumberLabel wide;
    narrow.setFont(*font);
    wide.setFont(*font);
    // The two texts differ only in their digits, so a difference in width could come only from
    // those.
    narrow.setText(QStringLiteral("111% \u00B7 1.1 MB"));
    wide.setText(QStringLiteral("888% \u00B7 8.8 MB"));
    EXPECT_EQ(narrow.sizeHint().width(), wide.sizeHint().width());

    TabularNumberLabel shorter;
    shorter.setFont(*font);
    shorter.setText(QStringLiteral("11% \u00B7 1.1 MB"));
    // Guards against a width that ignores the text: one digit fewer must make the label narrower.
    EXPECT_LT(shorter.sizeHint().width(), narrow.sizeHint().width());
}

TEST(TabularNumberLabel, DrawsItsTextWithinItsSize) {
    TabularNumberLabel label;
    label.setText(QStringLiteral("87% \u00B7 412 MB"));
    label.resize(label.sizeHint());
    QImage image(label.size(), QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, and the count below relies on untouched ones
    // being transparent.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the background, which could otherwise
    // count as ink.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(inkedColumns(image), label.width() / 2);
}

}  // namespace
}  // namespace yipp
