/*
 * Formats one time in several locales and checks that the short form keeps each locale's digits,
 * order and separator but drops the seconds.
 */
#include "app/desktop/time/clock_text.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(ClockText, ShortTimesNeverShowSeconds) {
    struct Case {
        QLocale locale;
        const char* expected;
    };
    const Case cases[] = {
        {QLocale::c(), "10:29"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "10:29\u202FAM"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "10:29"},
        {QLocale(QLocale::German, QLocale::Germany), "10:29"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "10.29"},
    };
    // The seconds are 35 because those digits appear in neither 10 nor 29, so finding them in the
    // text can only mean that seconds are shown.
    const QTime time(10, 29, 35);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const QString shown = ClockText::shortTime(time, c.locale);
        EXPECT_FALSE(shown.contains(QStringLiteral("35"))) << shown.toStdString();
        // Spaces differ between the locale data of Qt versions; the digits and order do not.
        QString plain = shown;
        plain.replace(QChar(0x202F), u' ');
        QString expected = QString::fromUtf8(c.expected);
        expected.replace(QChar(0x202F), u' ');
        EXPECT_EQ(plain, expected);
    }
}

}  // namespace
}  // namespace yipp
