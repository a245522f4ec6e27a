/*
 * Assigns a process to an app bundle by searching its path for bundle markers, and picks an app's
 * main process by a similar path test. A path inside an app answers at once, while a service
 * outside one is looked up through its responsible process, using a pid index over the samples.
 * The bundle path found becomes a candidate, named by the provider when it knows the bundle and by
 * the folder otherwise. The index holds pointers into the sample list, so that list must not
 * change once a lookup has built it.
 */
#include "core/sampling/bundle_rules.hpp"

#include "core/common/path_text.hpp"

namespace yipp {

namespace {

constexpr std::string_view appMarker = ".app/";
constexpr std::string_view xpcMarker = ".xpc/";

// The path up to and including the first ".app" that is followed by a slash.
std::optional<std::string> appPrefix(std::string_view path) {
    const auto found = path.find(appMarker);
    if (found == std::string_view::npos) return std::nullopt;
    // The first match wins and the marker's slash is left off: "/Apps/A.app/Contents/B.app/x"
    // gives "/Apps/A.app".
    return std::string(path.substr(0, found + appMarker.size() - 1));
}

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test must come first, because the unsigned subtraction would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

BundleRules::BundleRules(const std::vector<ProcessSample>& samples, AppInfoProvider* appInfo)
    : samples_(samples), appInfo_(appInfo) {}

std::optional<GroupCandidate> BundleRules::candidate(const RawProcess& process) const {
    auto bundle = bundleOf(process);
    if (!bundle) return std::nullopt;
    GroupCandidate found;
    if (auto info = appInfo_ ? appInfo_->app(*bundle) : std::nullopt) {
        found.key = EntityKey::app(info->bundleID);
        found.displayName = std::move(info->name);
        found.executableName = std::move(info->executableName);
    } else {
        // Here the path itself is the key and executableName stays empty, so mainPID, given that,
        // settles for its first match.
        found.key = EntityKey::app(*bundle);
        found.displayName = fallbackName(*bundle);
    }
    found.bundlePath = std::move(bundle);
    return found;
}

std::optional<std::string> BundleRules::bundleOf(const RawProcess& process) const {
    if (!process.path) return std::nullopt;
    // Tested before the service marker, so a service shipped inside an app joins that app without
    // asking who is responsible for it.
    if (auto bundle = appPrefix(*process.path)) return bundle;
    if (process.path->find(xpcMarker) != std::string::npos) return responsibleBundle(process);
    return std::nullopt;
}

// A bundle service joins the app that the system holds responsible for it.
std::optional<std::string> BundleRules::responsibleBundle(const RawProcess& process) const {
    if (!process.responsiblePID || *process.responsiblePID == process.pid()) return std::nullopt;
    if (byPID_.empty()) {
        byPID_.reserve(samples_.size());
        // Where a pid is listed twice, the first sample is kept.
        for (const ProcessSample& sample : samples_)
            byPID_.try_emplace(sample.process.pid(), &sample.process);
    }
    const auto responsible = byPID_.find(*process.responsiblePID);
    if (responsible == byPID_.end() || !responsible->second->path) return std::nullopt;
    // Only one step is followed: a responsible process that is itself a service outside any app
    // yields nothing.
    return outermostApp(*responsible->second->path);
}

std::optional<int32_t> BundleRules::mainPID(const std::vector<const ProcessSample*>& members,
                                            const std::string& bundlePath,
                                            const std::optional<std::string>& executableName) {
    const std::string prefix = bundlePath + "/Contents/MacOS/";
    std::optional<int32_t> firstCandidate;
    for (const ProcessSample* member : members) {
        const auto& path = member->process.path;
        if (!path || !path->starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(*path).substr(prefix.size());
        // Programs in subfolders are passed over: "MacOS/tools/x" leaves "tools/x", which still
        // holds a slash.
        if (rest.find('/') != std::string_view::npos) continue;
        if (executableName && rest == *executableName) return member->process.pid();
        if (!firstCandidate) firstCandidate = member->process.pid();
    }
    return firstCandidate;
}

std::optional<std::string> BundleRules::outermostApp(std::string_view path) {
    if (auto prefix = appPrefix(path)) return prefix;
    if (endsWith(path, ".app")) return std::string(path);
    return std::nullopt;
}

std::string BundleRules::fallbackName(std::string_view bundlePath) {
    std::string_view last = lastPathComponent(bundlePath);
    if (endsWith(last, ".app")) last.remove_suffix(4);
    return std::string(last);
}

}  // namespace yipp
