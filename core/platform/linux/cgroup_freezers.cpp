/*
 * Stops, resumes and slows down whole units by writing small control files in their cgroup
 * folders. The methods first turn the cgroup's path into a folder below the root, then read or
 * write files there; operations that can fail return the error as text, and nothing means success.
 * Freezing waits for the kernel to finish, while thawing returns after the write. The weigher also
 * keeps state: setLowest stores the weights it found, and restore writes them back and forgets
 * them. That map has no lock, so calls on one weigher must not overlap.
 */
#include "core/platform/linux/cgroup_freezers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "core/platform/linux/pause_parsers.hpp"

namespace yipp {

namespace {

// A unit's folder below the hierarchy's root; nothing for a path that could climb out of it.
std::optional<std::string> folderOf(const std::string& root, const std::string& cgroup) {
    // A lone "/" is refused because it names the root of the hierarchy and not a unit.
    if (root.empty() || !cgroup.starts_with('/') || cgroup.size() < 2 ||
        cgroup.find("/..") != std::string::npos || cgroup.find("/./") != std::string::npos)
        return std::nullopt;
    // The cgroup path brings its own leading slash, so the root is joined without one.
    return root + cgroup;
}

// Makes a single read, so text beyond 4096 bytes would be cut off. An empty file gives an empty
// string, not nothing.
std::optional<std::string> readSmall(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (count < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(count));
}

// Each write of a control file is one call; the kernel answers it with the error itself.
std::optional<std::string> writeSmall(const std::string& path, std::string_view text) {
    // Without O_CREAT a missing control file is an error and is not created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    const ssize_t count = ::write(fd, text.data(), text.size());
    // Saved before close, which may set errno itself.
    const int error = errno;
    ::close(fd);
    if (count < 0) return path + ": " + std::strerror(error);
    return std::nullopt;
}

// A yes is no promise that a later write succeeds: the unit may end in between, or the kernel may
// refuse the value.
bool writable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

// Looks again every few milliseconds until `done` or the patience runs out. Freezing finishes
// as soon as every task of the cgroup has reached a safe point, usually at once.
template <typename Done>
bool waitFor(std::chrono::milliseconds patience, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // The condition is tried before the clock, so even zero patience gets one look. The steady
    // clock keeps changes of the system time from stretching or cutting the wait.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

UnifiedFreezer::UnifiedFreezer(std::string root, std::chrono::milliseconds patience)
    : root_(std::move(root)), patience_(patience) {}

bool UnifiedFreezer::canFreeze(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    return folder && writable(*folder + "/cgroup.freeze");
}

std::optional<std::string> UnifiedFreezer::freeze(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return "not a unit's cgroup: " + cgroup;
    if (auto failure = writeSmall(*folder + "/cgroup.freeze", "1")) return failure;
    // When the wait runs out the "1" stays written, so the unit may still freeze later; thaw
    // withdraws the request.
    if (!waitFor(patience_, [&] { return isFrozen(cgroup); }))
        return "the kernel did not finish freezing " + cgroup;
    return std::nullopt;
}

std::optional<std::string> UnifiedFreezer::thaw(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return "not a unit's cgroup: " + cgroup;
    // Success means that the kernel took the request, not that the tasks are already running
    // again.
    return writeSmall(*folder + "/cgroup.freeze", "0");
}

bool UnifiedFreezer::isFrozen(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return false;
    // cgroup.freeze holds what was asked for, cgroup.events what has been reached, so the state is
    // read from the latter. An unreadable file counts as not frozen.
    const auto events = readSmall(*folder + "/cgroup.events");
    return events && procfs::eventsSayFrozen(*events);
}

V1Freezer::V1Freezer(std::string root, std::chrono::milliseconds patience)
    : root_(std::move(root)), patience_(patience) {}

bool V1Freezer::canFreeze(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    return folder && writable(*folder + "/freezer.state");
}

std::optional<std::string> V1Freezer::freeze(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return "not a unit's cgroup: " + cgroup;
    const std::string state = *folder + "/freezer.state";
    if (auto failure = writeSmall(state, "FROZEN")) return failure;
    // "FREEZING" while some task has not stopped yet.
    const bool frozen = waitFor(patience_, [&] {
        const auto text = readSmall(state);
        // The text read from the file ends in a newline, which would make the comparison fail. A
        // failed read counts as not frozen yet.
        return text && trimmed(*text) == "FROZEN";
    });
    if (!frozen) return "the kernel did not finish freezing " + cgroup;
    return std::nullopt;
}

std::optional<std::string> V1Freezer::thaw(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return "not a unit's cgroup: " + cgroup;
    return writeSmall(*folder + "/freezer.state", "THAWED");
}

bool V1Freezer::isFrozen(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return false;
    const auto text = readSmall(*folder + "/freezer.state");
    // "FREEZING" counts as frozen here, although freeze itself waits for "FROZEN".
    return text && trimmed(*text) != "THAWED";
}

UnifiedWeigher::UnifiedWeigher(std::string root) : root_(std::move(root)) {}

bool UnifiedWeigher::canWeigh(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    return folder && writable(*folder + "/cpu.weight");
}

std::optional<std::string> UnifiedWeigher::setLowest(const std::string& cgroup) {
    const auto folder = folderOf(root_, cgroup);
    if (!folder) return "not a unit's cgroup: " + cgroup;
    // The old weight is read before anything is written; if that fails, the unit is left as it
    // was, since there would be nothing to restore.
    const auto cpu = readSmall(*folder + "/cpu.weight");
    if (!cpu) return *folder + "/cpu.weight: unreadable";
    if (auto failure = writeSmall(*folder + "/cpu.weight", "1")) return failure;
    // The entry is made after the CPU write has succeeded, so a failed call adds nothing for
    // restore to undo.
    auto& before = before_[cgroup];
    before["cpu.weight"] = std::string(trimmed(*cpu));
    // The I/O controller is often not enabled for user units; CPU alone still helps.
    if (const auto io = readSmall(*folder + "/io.weight")) {
        // No failure text means the write worked. The old value is stored just in that case, so
        // restore leaves an unchanged io.weight alone.
        if (!writeSmall(*folder + "/io.weight", "default 1"))
            before["io.weight"] = std::string(trimmed(*io));
    }
    return std::nullopt;
}

std::optional<std::string> UnifiedWeigher::restore(const std::string& cgroup) {
    const auto found = before_.find(cgroup);
    const auto folder = folderOf(root_, cgroup);
    // A cgroup that was not lowered has nothing to undo, which counts as success.
    if (found == before_.end() || !folder) return std::nullopt;
    // A unit that ended took its weights with it.
    if (::access(folder->c_str(), F_OK) != 0) {
        // Dropped so that a later unit with the same path does not get the old unit's weights.
        before_.erase(found);
        return std::nullopt;
    }
    // A failed file does not keep the others from being restored; the last failure is the one
    // reported.
    std::optional<std::string> failure;
    for (const auto& [file, text] : found->second) {
        // io.weight reads "default 100" and takes the same form back.
        if (auto failed = writeSmall(*folder + "/" + file, text)) failure = failed;
    }
    // Must follow the loop, whose file and text refer into this entry.
    before_.erase(found);
    return failure;
}

}  // namespace yipp
