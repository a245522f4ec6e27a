/*
 * Turns raw numbers into the short texts shown to the user. Formatting's methods pick a unit and
 * clean the input, then nearly all numbers go through decimal, which rounds and trims them. Input
 * that is negative, infinite or not a number is handled before it reaches a cast or the text, in a
 * way that differs by resource. The bowl and limit texts are built from value and duration, so
 * they follow the same rounding.
 */
#include "app/text/formatting.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/common/enum_names.hpp"

namespace yipp {

namespace {

constexpr double secondsPerHour = 3600;
constexpr std::string_view separator = " \u2014 ";
constexpr double bytesPerUnit = 1024;

struct ByteUnit {
    std::string_view name;
    int fractionDigits = 0;
};

constexpr std::array<ByteUnit, 6> byteUnits{
    {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// Fixed-point text with trailing zeros (and a bare point) dropped; independent of the locale.
std::string decimal(double value, int fractionDigits) {
    // The largest double has 309 digits before the point, so 400 leaves room for a sign, the point
    // and the two fraction digits used at most here.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, fractionDigits);
    std::string text(buffer.data(), result.ptr);
    // Without this check "100" would lose its zeros and become "1". With a point, "2.50" becomes
    // "2.5" and "2.00" becomes "2".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

double parsed(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string byteCount(uint64_t bytes) {
    if (bytes < bytesPerUnit) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // Comparing the rounded text avoids "1024 KB": 1048575 bytes are 1023.999 KB, which would show
    // as 1024, so the loop moves on and the result is "1 MB".
    double scaled = static_cast<double>(bytes) / bytesPerUnit;
    std::size_t unit = 0;
    // Move up while the value, as it would be shown, reaches the next unit.
    while (unit + 1 < byteUnits.size() &&
           parsed(decimal(scaled, byteUnits[unit].fractionDigits)) >= bytesPerUnit) {
        scaled /= bytesPerUnit;
        ++unit;
    }
    return decimal(scaled, byteUnits[unit].fractionDigits) + " " +
           std::string(byteUnits[unit].name);
}

// Truncated toward zero; negative and not-a-number count as none, beyond range as the most.
uint64_t wholeBytes(double x) {
    // Written as a negation because not-a-number fails every comparison; `x <= 0` would let it
    // reach the cast.
    if (!(x > 0)) return 0;
    // As a double this literal is 2^64, the first value that no longer fits, hence `>=`.
    if (x >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(x);
}

constexpr auto plainBowlDetails = enumNames<Bowl>({{Bowl::regular, ""},
                                                   {Bowl::big, "a bit more"},
                                                   {Bowl::huge, "lots more"},
                                                   {Bowl::bottomless, "never bark about memory"}});

// Each nonzero unit as number and letter, separated by spaces; "0<smallest>" when all are zero.
std::string units(double larger, char largerLetter, double smaller, char smallerLetter) {
    std::string text;
    if (larger > 0) text = decimal(larger, 0) + largerLetter;
    // The smaller unit is left out only when it is zero and the larger is not: 3600 seconds give
    // "1h", 0 seconds give "0s".
    if (smaller > 0 || larger <= 0) {
        if (!text.empty()) text += ' ';
        text += decimal(smaller, 0) + smallerLetter;
    }
    return text;
}

// Decimal megabytes, as the disk limits are set: one decimal below 10 MB/s.
std::string megabytesPerSecond(double bytesPerSecond) {
    const double megabytes =
        std::isfinite(bytesPerSecond) ? std::max(bytesPerSecond, 0.0) / bytesPerMegabyte : 0.0;
    // The choice uses the unrounded number: 2.54 shows as "2.5 MB/s", 12.4 as "12 MB/s", and 9.96
    // rounds up to "10 MB/s".
    return decimal(megabytes, megabytes < 10 ? 1 : 0) + " MB/s";
}

}  // namespace

std::string Formatting::value(double x, Resource resource) {
    switch (resource) {
        case Resource::cpu:
            break;
        case Resource::memory:
            return byteCount(wholeBytes(x));
        case Resource::disk:
            return megabytesPerSecond(x);
    }
    // Rounding here sends halves away from zero, so 2.5 becomes "3%".
    const double percent = std::isfinite(x) ? std::round(x) + 0.0 : 0.0;  // + 0.0 drops "-0"
    return decimal(percent, 0) + "%";
}

std::string Formatting::duration(double seconds) {
    if (std::isnan(seconds) || std::isinf(seconds)) return "";
    const double whole = std::trunc(std::max(seconds, 0.0));
    if (whole >= secondsPerHour) {
        const double hours = std::trunc(whole / secondsPerHour);
        // Seconds are dropped from an hour on: 3905 seconds are 1 hour and 305 seconds, shown as
        // "1h 5m".
        const double minutes = std::trunc((whole - hours * secondsPerHour) / 60);
        return units(hours, 'h', minutes, 'm');
    }
    const double minutes = std::trunc(whole / 60);
    return units(minutes, 'm', whole - minutes * 60, 's');
}

std::string Formatting::bowl(Bowl bowl, const Limits& shared, bool technical,
                             uint64_t physicalMemory) {
    const std::string name = displayName(bowl);
    if (!technical) {
        // The plain detail of a regular bowl is empty, so going on would leave a dangling dash.
        if (bowl == Bowl::regular) return name;
        return name + std::string(separator) + std::string(plainBowlDetails.toString(bowl));
    }
    // The threshold is a share of physical memory: 0.2 of 16 GB at a factor of 1 gives "up to 3.2
    // GB". An infinite product must be caught below, since value would cap it and show "16 EB".
    const double allowance =
        factor(bowl) * shared.memory.threshold * static_cast<double>(physicalMemory);
    const std::string detail = std::isfinite(allowance)
                                   ? "up to " + value(allowance, Resource::memory)
                                   : std::string("no memory limit");
    return name + std::string(separator) + detail;
}

std::string Formatting::limit(const Limits& limits, Resource resource, uint64_t physicalMemory) {
    const double threshold = limits.thresholdValue(resource, physicalMemory);
    return "Barks at " + value(threshold, resource) + " after " + duration(limits[resource].window);
}

}  // namespace yipp
