/*
 * Records on a unit's cgroup folder which process froze it, and later judges from that record
 * whether the freezer still runs. Reading goes through holderOf, which sorts a folder's mark into
 * none, own, living or gone; unmark, orphaned and heldByAnotherDog each act on that answer alone.
 * The marks live in the file system and not in the object, so a later process can find them.
 */
#include "core/platform/linux/cgroup_pause_marks.hpp"

#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "core/pausing/pause_journal.hpp"
#include "core/platform/linux/linux_pid_fate_source.hpp"
#include "core/platform/linux/process_start_reader.hpp"
#include "core/platform/linux/text_fields.hpp"

namespace yipp {

namespace {

namespace fs = std::filesystem;

// The user's app units sit a few slices deep at most below app.slice.
constexpr int deepestUnit = 4;

std::optional<std::string> readMark(const std::string& folder) {
    std::array<char, 64> value{};
    const ssize_t size =
        ::getxattr(folder.c_str(), CgroupPauseMarks::attribute, value.data(), value.size());
    // A missing attribute, a file system without them and a value longer than the buffer all give
    // -1 and count as no mark. The longest regular mark, 10 digits, a colon and 20 digits, takes
    // 31 of the 64 bytes.
    if (size <= 0) return std::nullopt;
    return std::string(value.data(), static_cast<std::size_t>(size));
}

}  // namespace

CgroupPauseMarks::CgroupPauseMarks(std::string root, uint32_t uid, std::string owner,
                                   std::string procRoot)
    : root_(std::move(root)), uid_(uid), owner_(std::move(owner)), procRoot_(std::move(procRoot)) {}

std::string CgroupPauseMarks::ownMark() {
    const int32_t pid = ::getpid();
    return std::to_string(pid) + ":" +
           std::to_string(ProcessStartReader().startTicks(pid).value_or(0));
}

void CgroupPauseMarks::mark(const std::string& cgroup) {
    // A file system that takes no extended attributes keeps no marks; the journal still holds.
    const std::string folder = root_ + cgroup;
    (void)::setxattr(folder.c_str(), attribute, owner_.data(), owner_.size(), 0);
}

void CgroupPauseMarks::unmark(const std::string& cgroup) {
    const std::string folder = root_ + cgroup;
    // Its own mark, or one a gone dog left on what was just thawed; never a running dog's.
    const Holder holder = holderOf(folder);
    if (holder == Holder::self || holder == Holder::goneDog)
        (void)::removexattr(folder.c_str(), attribute);
}

CgroupPauseMarks::Holder CgroupPauseMarks::holderOf(const std::string& folder) const {
    const auto mark = readMark(folder);
    if (!mark) return Holder::none;
    // Comparing the whole text first recognises its own mark without looking up a process.
    if (*mark == owner_) return Holder::self;
    const auto colon = mark->find(':');
    if (colon == std::string::npos) return Holder::goneDog;
    const auto pid = linux_text::parseInteger<int32_t>(std::string_view(*mark).substr(0, colon));
    const auto start =
        linux_text::parseInteger<uint64_t>(std::string_view(*mark).substr(colon + 1));
    // A mark that is not two numbers cannot name a running process, so it counts as left behind
    // and can be found and removed.
    if (!pid || !start) return Holder::goneDog;
    // A dog killed and not yet reaped holds nothing any more.
    const PidNow now = LinuxPidFateSource(procRoot_).now(*pid);
    // The start ticks guard against a reused pid: a mark "4242:1000" is a gone dog's if pid 4242
    // now belongs to a process started at 9000.
    const bool alive = now.fate == PidFate::running && now.startTicks == *start;
    return alive ? Holder::livingDog : Holder::goneDog;
}

std::vector<std::string> CgroupPauseMarks::orphaned() {
    const std::string id = std::to_string(uid_);
    const std::string appSlice =
        "/user.slice/user-" + id + ".slice/user@" + id + ".service/app.slice";
    std::vector<std::string> found;
    std::error_code error;
    fs::recursive_directory_iterator folders(root_ + appSlice, error);
    // Without a readable app.slice folder there is nothing to search, and the list is empty.
    if (error) return found;
    for (auto it = fs::begin(folders); it != fs::end(folders); it.increment(error)) {
        if (error) break;
        // Direct children of app.slice have depth 0, so folders at depth 4 are still examined but
        // not entered.
        if (it.depth() >= deepestUnit) it.disable_recursion_pending();
        if (!it->is_directory(error) || it->is_symlink(error)) continue;
        // Cutting off the root leaves the path with its leading "/", the same form that mark and
        // unmark append to root_.
        const std::string cgroup = it->path().string().substr(root_.size());
        if (isUserAppUnit(cgroup, uid_) && holderOf(it->path().string()) == Holder::goneDog)
            found.push_back(cgroup);
    }
    return found;
}

bool CgroupPauseMarks::heldByAnotherDog(const std::string& cgroup) {
    // False for an unmarked unit, its own mark and a gone dog's.
    return holderOf(root_ + cgroup) == Holder::livingDog;
}

}  // namespace yipp
