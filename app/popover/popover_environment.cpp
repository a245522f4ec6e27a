/*
 * Builds the environment from the running system. The clock is kept as a plain pointer, so it must
 * outlive the environment, while skins and icons are shared. User id and memory size are read once
 * here; the two time functions convert on each call.
 */
#include "app/popover/popover_environment.hpp"

#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <ctime>

#include "app/desktop/time/clock_text.hpp"
#include "core/sampling/machine_state.hpp"
#include "core/sampling/system_info.hpp"

namespace yipp {

namespace {

int localHourOf(Date date) {
    // Floor before the cast, which alone would cut toward zero: -0.5 becomes -1, not 0.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm local{};
    // Fails when the year does not fit; noon keeps the result within 0–23.
    if (localtime_r(&seconds, &local) == nullptr) return 12;
    return local.tm_hour;
}

std::string shortTimeOf(Date date) {
    const auto millis = static_cast<qint64>(std::llround(date.unixSeconds() * 1000));
    const QTime time = QDateTime::fromMSecsSinceEpoch(millis).time();
    return ClockText::shortTime(time, QLocale::system()).toStdString();
}

}  // namespace

PopoverEnvironment PopoverEnvironment::system(Clock& clock,
                                              std::shared_ptr<const SkinRegistry> skins,
                                              std::shared_ptr<AppIcons> icons) {
    PopoverEnvironment environment;
    environment.clock = &clock;
    environment.skins = std::move(skins);
    environment.icons = std::move(icons);
    environment.localHour = localHourOf;
    environment.shortTime = shortTimeOf;
    environment.currentUID = static_cast<uint32_t>(getuid());
    environment.physicalMemory = SystemInfo::physicalMemory();
    return environment;
}

}  // namespace yipp
