/*
 * Chooses the words at the top of the popover from the coordinator's state, the settings and the
 * clock. The headline first looks for a strained machine with no app to blame, then for a pause,
 * and otherwise gathers talking points from the headline breach, picks a pool of lines by mood and
 * fills one in. The second line prefers strain over the pause or limit text. Nothing is stored
 * between calls, so the same state, time and skin lines lead to the same choice.
 */
#include "app/popover/popover_texts.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/text/formatting.hpp"
#include "app/text/lines.hpp"
#include "app/widgets/display_text.hpp"

namespace yipp {

namespace {

using Pool = std::vector<std::string_view>;

// Both last hours are inclusive: 0 to 5 counts as late, 6 to 9 as morning.
constexpr int lastLateHour = 5;
constexpr int lastMorningHour = 9;
constexpr int64_t bottomlessEvery = 97;
constexpr std::string_view offDutyUntil = "Off duty until ";
constexpr std::string_view offDutyUntilResumed = "Off duty until you resume";

// What the dog talks about: the headline breach, or nothing in particular.
struct TalkingPoints {
    // Empty when there is no headline breach; alarmTable then falls back to the time of day.
    std::optional<Resource> resource;
    std::optional<std::string> app;  // ready for a sentence
    // The name as the entity carries it, because the comparison with catName must not depend on
    // how the name is made ready for a sentence.
    std::string rawName;
    bool runaway = false;
    bool lone = false;  // a single process, with no helpers to speak of
    // The breach's id, or a seed taken from the time when there is none. With the id, refreshing
    // during the same breach does not jump to another line of the same pool.
    int64_t seed = 0;
    std::string value;
    std::string duration;
};

// A runaway is about one process, so this takes the busiest member and not a figure for the whole
// entity: members at 12, 99 and 3 give 99. Without members the breach's last value is used, which
// also keeps front() off an empty list.
double runawayValue(const Entity& entity, const Breach& breach) {
    if (entity.members.empty()) return breach.lastValue;
    double highest = entity.members.front().cpuPercent;
    for (const ProcessSample& member : entity.members)
        highest = std::max(highest, member.cpuPercent);
    return highest;
}

TalkingPoints talkingPoints(const AppCoordinator& coordinator, Date now) {
    TalkingPoints points;
    const auto pair = coordinator.headlineEntity();
    if (!pair) {
        points.seed = Lines::hourSeed(now);
        return points;
    }
    const auto& [entity, breach] = *pair;
    points.resource = breach.key.resource;
    points.app = DisplayText::forSentence(entity.displayName);
    points.rawName = entity.displayName;
    points.runaway = breach.reason == BreachReason::runaway;
    // An entity with no members counts as lone too.
    points.lone = entity.members.size() <= 1;
    points.seed = breach.id;
    points.duration = Formatting::duration(breach.overTime);
    const double value = points.runaway ? runawayValue(entity, breach) : breach.lastValue;
    points.value = Formatting::value(value, breach.key.resource);
    return points;
}

bool isPaused(const AppCoordinator& coordinator, const PopoverEnvironment& environment) {
    return coordinator.settings().isPaused(environment.clock->now());
}

// The resource the no-culprit line speaks of: memory first, then CPU, then the disk.
Resource mostStrained(const Strain& strain) {
    if (strain.memory) return Resource::memory;
    return strain.cpu ? Resource::cpu : Resource::disk;
}

// The entity that uses the most of the most strained resource; the earlier wins a tie.
std::optional<Entity> topApp(const std::vector<Entity>& entities, const Strain& strain) {
    const Resource resource = mostStrained(strain);
    const Entity* top = nullptr;
    for (const Entity& entity : entities) {
        if (top == nullptr || entity.value(resource) > top->value(resource)) top = &entity;
    }
    if (top == nullptr) return std::nullopt;
    // The name is rewritten on a copy, so the coordinator's published entity keeps its own.
    Entity named = *top;
    named.displayName = DisplayText::forSentence(top->displayName);
    return named;
}

// A strained machine with nobody to blame, in list mode only.
std::optional<std::string> noCulpritHeadline(const AppCoordinator& coordinator, bool paused) {
    if (coordinator.popoverMode() != PopoverMode::list || !coordinator.activeBreaches().empty()) {
        return std::nullopt;
    }
    const Strain& strain = coordinator.strain();
    if (paused || (!strain.memory && !strain.cpu && !strain.disk)) return std::nullopt;
    // With no entities at all topApp returns nothing, and the line is still made, without an app.
    return Lines::noCulpritLine(strain, topApp(coordinator.entities(), strain));
}

Pool single(std::string_view line) {
    return Pool{line};
}

Pool timeOfDay(int hour, int64_t seed) {
    // The tests build on each other: the second sees hours from 6 on, the third from 10 on. There
    // a seed that divides by 97 gives the rare line, so 194 does and 195 does not.
    if (hour <= lastLateHour) return single(PopoverTexts::lateLine);
    if (hour <= lastMorningHour) return single(PopoverTexts::morningLine);
    if (seed % bottomlessEvery == 0) return single(PopoverTexts::bottomlessLine);
    return Pool(Lines::napping.begin(), Lines::napping.end());
}

// The table for a growling or barking dog.
Pool alarmTable(DogMood mood, const TalkingPoints& points,
                const std::vector<std::string>& extraBarkLines, int hour) {
    // Tested before the runaway and resource tables, so this name wins whatever the breach is.
    if (points.app && points.rawName == PopoverTexts::catName) return single(PopoverTexts::catLine);
    if (points.runaway) {
        const Lines::Table runaway =
            points.lone ? Lines::Table(Lines::loneRunaway) : Lines::Table(Lines::runaway);
        return Pool(runaway.begin(), runaway.end());
    }
    // Guards the dereferences below: a growling or barking mood without a headline breach has no
    // resource to choose a table by.
    if (!points.resource) return timeOfDay(hour, points.seed);
    if (mood == DogMood::barking)
        return Lines::barkPool(Lines::barkTable(*points.resource), extraBarkLines);
    const Lines::Table growl = Lines::growlTable(*points.resource);
    return Pool(growl.begin(), growl.end());
}

Pool table(DogMood mood, const TalkingPoints& points,
           const std::vector<std::string>& extraBarkLines, int hour) {
    switch (mood) {
        case DogMood::napping:
            return timeOfDay(hour, points.seed);
        case DogMood::sniffing:
            return Pool(Lines::sniffing.begin(), Lines::sniffing.end());
        case DogMood::sulking:
            return Pool(Lines::sulking.begin(), Lines::sulking.end());
        case DogMood::proud:
            return Pool(Lines::proud.begin(), Lines::proud.end());
        case DogMood::growling:
        case DogMood::barking:
            return alarmTable(mood, points, extraBarkLines, hour);
    }
    // Reached when the mood holds none of the values above. Leaving out a default case lets the
    // compiler warn when a new mood is not handled.
    return timeOfDay(hour, points.seed);
}

}  // namespace

std::string PopoverTexts::overText(const Breach& breach) {
    if (!breach.isOver) return {};
    if (breach.overTime < 1) return "over its limit";
    return "over for " + Formatting::duration(breach.overTime);
}

std::string PopoverTexts::headline(const AppCoordinator& coordinator,
                                   const PopoverEnvironment& environment, const Skin& skin) {
    const Date now = environment.clock->now();
    const bool paused = isPaused(coordinator, environment);
    // Comes before the pause test but does not override it, since noCulpritHeadline returns
    // nothing while paused.
    if (auto comment = noCulpritHeadline(coordinator, paused)) return *comment;
    if (paused) return std::string(offDuty);

    const TalkingPoints points = talkingPoints(coordinator, now);
    // The pool borrows from these lines, so they live until the line is filled.
    const std::vector<std::string> extraBarkLines = skin.extraBarkLines();
    const Pool pool = table(coordinator.mood(), points, extraBarkLines, environment.localHour(now));
    const std::string_view line = Lines::pick(pool, points.seed);
    std::optional<std::string_view> app;
    // A view into points.app, so points has to live until the line is filled.
    if (points.app) app = *points.app;
    return Lines::fill(line, app, points.value, points.duration);
}

std::optional<std::string> PopoverTexts::subline(const AppCoordinator& coordinator,
                                                 const PopoverEnvironment& environment) {
    const SettingsStore& settings = coordinator.settings();
    const auto& pausedUntil = settings.pausedUntil();
    // Both are needed: isPaused answers for this moment, and the optional must hold a time before
    // it is read.
    if (isPaused(coordinator, environment) && pausedUntil) {
        // The distant future stands for a pause without an end, which has no time worth printing.
        if (*pausedUntil >= Date::distantFuture()) return std::string(offDutyUntilResumed);
        return std::string(offDutyUntil) + environment.shortTime(*pausedUntil);
    }
    const auto pair = coordinator.headlineEntity();
    if (!pair) return std::nullopt;
    const Breach& breach = pair->second;
    const Limits limits = settings.limits(breach.key.entity);
    if (breach.reason == BreachReason::runaway) {
        const MachineState& machine = coordinator.machine();
        // The judge gives a runaway half the time while the machine saves power.
        const bool savesPower = machine.onBattery || machine.lowPowerMode;
        // A runaway window of 600 seconds is announced as 300 on battery or in low power mode.
        const double window = savesPower ? limits.runawayWindow / 2 : limits.runawayWindow;
        return "Barks after " + Formatting::duration(window) + " stuck on one core";
    }
    return Formatting::limit(limits, breach.key.resource, environment.physicalMemory);
}

std::optional<PopoverTexts::SecondLine> PopoverTexts::secondLine(
    const AppCoordinator& coordinator, const PopoverEnvironment& environment) {
    const Strain strain = isPaused(coordinator, environment) ? Strain{} : coordinator.strain();
    if (auto line = Lines::strainLine(strain, coordinator.machine()))
        return SecondLine{*line, true};
    // While paused the strain above is empty, so the pause text gets its turn here.
    if (auto line = subline(coordinator, environment)) return SecondLine{*line, false};
    return std::nullopt;
}

}  // namespace yipp
