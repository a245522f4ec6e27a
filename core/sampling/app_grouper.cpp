#include "core/sampling/app_grouper.hpp"

#include <unordered_map>
#include <unordered_set>

#include "core/common/path_text.hpp"
namespace yipp {

namespace {

constexpr std::string_view appMarker = ".app/";
constexpr std::string_view xpcMarker = ".xpc/";

// The path up to and including the first ".app" that is followed by a slash.
std::optional<std::string> appPrefix(std::string_view path) {
    const auto found = path.find(appMarker);
    if (found == std::string_view::npos) return std::nullopt;
    return std::string(path.substr(0, found + appMarker.size() - 1));
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The main executable sits directly in the bundle's Contents/MacOS folder.
std::optional<int32_t> mainPID(const std::vector<ProcessSample>& members,
                               const std::string& bundlePath,
                               const std::optional<std::string>& executableName) {
    const std::string prefix = bundlePath + "/Contents/MacOS/";
    std::optional<int32_t> firstCandidate;
    for (const ProcessSample& member : members) {
        const auto& path = member.process.path;
        if (!path || !path->starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(*path).substr(prefix.size());
        if (rest.find('/') != std::string_view::npos) continue;
        if (executableName && rest == *executableName) return member.process.pid();
        if (!firstCandidate) firstCandidate = member.process.pid();
    }
    return firstCandidate;
}

// An app the desktop launched: the member it started is the one whose parent is not a member,
// preferably running the desktop entry's program.
std::optional<int32_t> launchedMainPID(const std::vector<ProcessSample>& members,
                                       const std::optional<std::string>& executableName) {
    std::unordered_set<int32_t> pids;
    for (const ProcessSample& member : members) pids.insert(member.process.pid());
    std::optional<int32_t> firstRoot;
    for (const ProcessSample& member : members) {
        const RawProcess& process = member.process;
        if (pids.contains(process.ppid)) continue;
        const std::string_view program =
            process.path ? lastPathComponent(*process.path) : process.name;
        if (executableName && program == *executableName) return process.pid();
        if (!firstRoot) firstRoot = process.pid();
    }
    return firstRoot;
}

struct Group {
    EntityKey key;
    std::string displayName;
    std::optional<std::string> bundlePath;
    std::optional<std::string> executableName;
    bool launched = false;  // an app the desktop launched, found by its app id
    std::vector<ProcessSample> members;
};

}  // namespace

AppGrouper::AppGrouper(int32_t selfPID, uint32_t currentUID,
                       std::shared_ptr<AppInfoProvider> appInfo)
    : selfPID_(selfPID), currentUID_(currentUID), appInfo_(std::move(appInfo)) {}

std::optional<std::string> AppGrouper::outermostApp(std::string_view path) {
    if (auto prefix = appPrefix(path)) return prefix;
    if (endsWith(path, ".app")) return std::string(path);
    return std::nullopt;
}

std::string AppGrouper::fallbackName(std::string_view bundlePath) {
    std::string_view last = lastPathComponent(bundlePath);
    if (endsWith(last, ".app")) last.remove_suffix(4);
    return std::string(last);
}

std::optional<DesktopAppInfo> AppGrouper::desktopApp(const RawProcess& process) const {
    // Work started in a terminal is the user's own command, not the terminal app's.
    if (!process.appID || process.onPseudoTerminal || !appInfo_) return std::nullopt;
    return appInfo_->desktopApp(*process.appID);
}

std::vector<Entity> AppGrouper::group(const std::vector<ProcessSample>& samples) const {
    std::unordered_map<int32_t, const ProcessSample*> byPID;
    byPID.reserve(samples.size());
    for (const ProcessSample& sample : samples) byPID.try_emplace(sample.process.pid(), &sample);

    // A bundle service joins the app that the system holds responsible for it.
    const auto responsibleBundle = [&](const RawProcess& process) -> std::optional<std::string> {
        if (!process.responsiblePID || *process.responsiblePID == process.pid()) return {};
        const auto responsible = byPID.find(*process.responsiblePID);
        if (responsible == byPID.end() || !responsible->second->process.path) return {};
        return outermostApp(*responsible->second->process.path);
    };

    std::unordered_map<EntityKey, std::size_t> indexByKey;
    std::vector<Group> groups;
    for (const ProcessSample& sample : samples) {
        const RawProcess& process = sample.process;
        if (process.pid() == selfPID_ || process.pid() == 0) continue;

        std::optional<std::string> bundle;
        if (process.path) {
            bundle = appPrefix(*process.path);
            if (!bundle && process.path->find(xpcMarker) != std::string::npos) {
                bundle = responsibleBundle(process);
            }
        }

        Group candidate;
        if (bundle) {
            if (auto info = appInfo_ ? appInfo_->app(*bundle) : std::nullopt) {
                candidate.key = EntityKey::app(info->bundleID);
                candidate.displayName = info->name;
                candidate.executableName = info->executableName;
            } else {
                candidate.key = EntityKey::app(*bundle);
                candidate.displayName = fallbackName(*bundle);
            }
            candidate.bundlePath = std::move(bundle);
        } else if (auto desktop = desktopApp(process)) {
            candidate.key = EntityKey::app(desktop->desktopFileID);
            candidate.displayName = std::move(desktop->name);
            candidate.bundlePath = std::move(desktop->entryPath);
            candidate.executableName = std::move(desktop->executableName);
            candidate.launched = true;
        } else {
            candidate.key = EntityKey::process(process.path ? *process.path : process.name);
            candidate.displayName = process.name;
        }
        const auto [slot, isNew] = indexByKey.try_emplace(candidate.key, groups.size());
        if (isNew) groups.push_back(std::move(candidate));
        groups[slot->second].members.push_back(sample);
    }

    std::vector<Entity> entities;
    entities.reserve(groups.size());
    for (Group& group : groups) {
        std::optional<int32_t> main;
        if (group.launched)
            main = launchedMainPID(group.members, group.executableName);
        else if (group.bundlePath)
            main = mainPID(group.members, *group.bundlePath, group.executableName);
        bool owned = true;
        for (const ProcessSample& member : group.members)
            owned = owned && member.process.uid == currentUID_;
        entities.emplace_back(std::move(group.key), std::move(group.displayName),
                              std::move(group.bundlePath), main, std::move(group.members), owned);
    }
    return entities;
}

}  // namespace yipp
