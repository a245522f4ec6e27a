#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace yipp {

// Times of day as people read them: the locale's short format, never with seconds (some
// locales, the C locale among them, put seconds into their short format).
struct ClockText {
    static QString shortTimeFormat(const QLocale& locale);
    static QString shortTime(const QTime& time, const QLocale& locale);
};

}  // namespace yipp
