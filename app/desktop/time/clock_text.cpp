#include "app/desktop/time/clock_text.hpp"

#include <QRegularExpression>

namespace yipp {

QString ClockText::shortTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The seconds with the separator before them, and any fraction after them.
    static const QRegularExpression seconds(QStringLiteral("[:.,]?\\s*s{1,2}(\\.z+)?"));
    format.remove(seconds);
    return format.trimmed();
}

QString ClockText::shortTime(const QTime& time, const QLocale& locale) {
    return locale.toString(time, shortTimeFormat(locale));
}

}  // namespace yipp
