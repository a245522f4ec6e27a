/*
 * Sorts each sample into a group by bundle, then desktop app id, then its own path or name, and
 * turns the groups into entities. Groups live in slots numbered by first appearance, and every
 * lookup map yields a slot number. The slots outlast the call to keep their storage, so only the
 * first `count` belong to the current tick.
 */
#include "core/sampling/app_grouper.hpp"

#include <unordered_map>

#include "core/sampling/desktop_app_rules.hpp"

namespace yipp {

namespace {

GroupCandidate loneProcess(const RawProcess& process) {
    GroupCandidate lone;
    lone.key = EntityKey::process(process.path ? *process.path : process.name);
    lone.displayName = process.name;
    return lone;
}

}  // namespace

AppGrouper::AppGrouper(int32_t selfPID, uint32_t currentUID,
                       std::shared_ptr<AppInfoProvider> appInfo)
    : selfPID_(selfPID), currentUID_(currentUID), appInfo_(std::move(appInfo)) {}

std::vector<Entity> AppGrouper::group(const std::vector<ProcessSample>& samples) const {
    std::vector<Entity> entities;
    groupInto(samples, entities);
    return entities;
}

void AppGrouper::groupInto(const std::vector<ProcessSample>& samples,
                           std::vector<Entity>& entities) const {
    const BundleRules bundles(samples, appInfo_.get());
    const DesktopAppRules desktopApps(appInfo_.get());
    std::unordered_map<EntityKey, std::size_t> indexByKey;
    std::vector<Group>& groups = groups_;
    std::size_t count = 0;
    // Finds or opens the slot for a candidate's key. The first candidate with a key supplies the
    // group's details; later ones only add members. The map copies the key, so the candidate can
    // be moved afterwards.
    const auto slotOf = [&](GroupCandidate candidate) {
        const auto [slot, isNew] = indexByKey.try_emplace(candidate.key, count);
        if (isNew) {
            if (count == groups.size()) groups.emplace_back();
            groups[count].candidate = std::move(candidate);
            // Drops the pointers into an earlier tick's samples but keeps the list's capacity.
            groups[count++].members.clear();
        }
        return slot->second;
    };
    // The desktop's details of an app are asked once a tick, not once for every member; a lone
    // process's entity is found by its path without making its key again.
    std::unordered_map<std::string_view, std::optional<std::size_t>> slotByAppID;
    // The views in both maps point into `samples`, which outlives them.
    std::unordered_map<std::string_view, std::size_t> slotByLonePath;
    for (const ProcessSample& sample : samples) {
        const RawProcess& process = sample.process;
        if (process.pid() == selfPID_ || process.pid() == 0) continue;
        std::optional<std::size_t> slot;
        if (auto bundle = bundles.candidate(process)) {
            slot = slotOf(std::move(*bundle));
        } else if (process.appID && !process.onPseudoTerminal) {
            // An app id without a desktop entry stays in the map with no slot, so its other
            // processes skip the lookup and fall through to the lone rule.
            const auto [known, isNew] = slotByAppID.try_emplace(*process.appID);
            if (isNew) {
                if (auto desktop = desktopApps.candidate(process))
                    known->second = slotOf(std::move(*desktop));
            }
            slot = known->second;
        }
        if (!slot) {
            // Must choose the same text as loneProcess does for its key. Two processes running
            // /usr/bin/foo thus share one entity with two members.
            const std::string_view path = process.path ? *process.path : process.name;
            const auto [known, isNew] = slotByLonePath.try_emplace(path);
            if (isNew) known->second = slotOf(loneProcess(process));
            slot = known->second;
        }
        groups[*slot].members.push_back(&sample);
    }

    entities.resize(count);
    for (std::size_t at = 0; at < count; ++at) fill(entities[at], groups[at]);
}

// The main pid is worked out before the candidate's strings are moved into the entity; a lone
// process has none.
void AppGrouper::fill(Entity& entity, Group& group) const {
    GroupCandidate& found = group.candidate;
    std::optional<int32_t> main;
    if (found.launched)
        main = DesktopAppRules::mainPID(group.members, found.executableName);
    else if (found.bundlePath)
        main = BundleRules::mainPID(group.members, *found.bundlePath, found.executableName);
    // One member of another user is enough to make the whole entity not owned.
    bool owned = true;
    for (const ProcessSample* member : group.members)
        owned = owned && member->process.uid == currentUID_;
    entity.assign(std::move(found.key), std::move(found.displayName), std::move(found.bundlePath),
                  main, group.members, owned);
}

}  // namespace yipp
