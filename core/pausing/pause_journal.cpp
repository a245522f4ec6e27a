/*
 * Turns the list of held units and stopped processes into JSON and back, and keeps it on disk as
 * two like files, the journal and its previous copy. A save encodes the list once and writes it to
 * both paths, journal first; an empty list removes both. Recovery walks the same paths in the same
 * order and stops at the first good file, setting aside a damaged one it passes. Damage counts at
 * two levels: a broken outer form condemns the file, a bad entry is dropped alone. Between calls
 * only the path and the uid are kept, so each call works from the disk.
 */
#include "core/pausing/pause_journal.hpp"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/common/atomic_file.hpp"
#include "core/common/decoding_error.hpp"
#include "core/common/home_folder.hpp"
#include "core/common/json_decoding.hpp"

namespace yipp {

namespace {

constexpr int64_t maxPid = 1 << 22;  // the kernel's own limit on pid_max

// A slash is not among the accepted characters and a leading dot is refused, so neither ".." nor a
// nested path can pass as a unit. The backslash is let through because systemd escapes names with
// it, as in "app-my\x2dtool.scope".
bool isUnitName(std::string_view name) {
    if (name.empty() || name.starts_with('.')) return false;
    if (!name.ends_with(".scope") && !name.ends_with(".service")) return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '@' ||
                           c == '\\' || c == ':';
        if (!plain) return false;
    }
    return true;
}

nlohmann::json unitJson(const HeldUnit& unit) {
    return {{"method", toString(unit.method)}, {"cgroup", unit.cgroup}};
}

nlohmann::json processJson(const ProcessIdentity& process) {
    return {{"pid", process.pid},
            {"startTicks", process.startTicks},
            {"startMicros", process.startMicros}};
}

std::optional<HeldUnit> unitFrom(const nlohmann::json& json, uint32_t uid) {
    const nlohmann::json& object = requireObject(json, "unit");
    const auto method = pauseMethodNamed(requireString(object, "method"));
    std::string cgroup = requireString(object, "cgroup");
    if (!method || !isUserAppUnit(cgroup, uid)) return std::nullopt;
    return HeldUnit{*method, std::move(cgroup)};
}

std::optional<ProcessIdentity> processFrom(const nlohmann::json& json) {
    const nlohmann::json& object = requireObject(json, "process");
    ProcessIdentity process;
    // 1 is init: never ours to stop or continue.
    process.pid = static_cast<int32_t>(requireInteger(object, "pid", 2, maxPid));
    // The lower bounds on both times matter for the casts: a negative number would otherwise turn
    // into a huge unsigned one.
    process.startTicks = static_cast<uint64_t>(
        requireInteger(object, "startTicks", 1, std::numeric_limits<int64_t>::max()));
    process.startMicros = static_cast<uint64_t>(
        requireInteger(object, "startMicros", 0, std::numeric_limits<int64_t>::max()));
    return process;
}

const nlohmann::json& requireArray(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json& array = requireMember(object, key);
    if (!array.is_array()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, "Expected an array.");
    }
    return array;
}

// One entry, or nothing when any part of it is damaged or names what is not ours to thaw.
std::optional<PauseEntry> entryFrom(const nlohmann::json& json, uint32_t uid) {
    // Both kinds of exception end here, so a bad entry costs only itself and decodeJournal goes on
    // with the next. Of three entries whose second names a unit outside app.slice, the first and
    // third come back.
    try {
        const nlohmann::json& object = requireObject(json, "entry");
        PauseEntry entry;
        entry.key = requireMember(object, "key").get<EntityKey>();
        for (const nlohmann::json& unit : requireArray(object, "units")) {
            auto held = unitFrom(unit, uid);
            if (!held) return std::nullopt;
            entry.units.push_back(std::move(*held));
        }
        for (const nlohmann::json& process : requireArray(object, "stopped")) {
            auto identity = processFrom(process);
            if (!identity) return std::nullopt;
            entry.stopped.push_back(*identity);
        }
        return entry;
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

struct JournalFile {
    enum class State { missing, damaged, good };
    State state = State::missing;
    std::vector<PauseEntry> entries;
};

constexpr JournalFile damagedFile() {
    return JournalFile{JournalFile::State::damaged, {}};
}

// The status is taken without following links, so a link in the journal's place counts as damaged,
// whatever it points to. A path that cannot be examined counts as missing, and recover then leaves
// it where it is.
JournalFile readJournal(const std::filesystem::path& path, uint32_t uid) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found || error) return {};
    if (status.type() != std::filesystem::file_type::regular) return damagedFile();
    const auto size = std::filesystem::file_size(path, error);
    // Checked before the buffer is allocated, so a huge file costs no memory. The limit itself
    // still passes: 262144 bytes are read, 262145 are not.
    if (error || size > PauseJournal::maxFileBytes) return damagedFile();
    std::ifstream file(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A file that shrank after its size was taken fails here, since a read that comes up short
    // sets the stream's fail bit.
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) return damagedFile();
    auto entries = PauseJournal::decodeJournal(text, uid);
    if (!entries) return damagedFile();
    return {JournalFile::State::good, std::move(*entries)};
}

// Renamed beside itself under a name no earlier damaged file holds; a line for the log.
std::string setAside(const std::filesystem::path& path) {
    constexpr int attempts = 100;
    // The names tried are "paused.json.damaged", then "paused.json.damaged-2" and so on up to
    // "-100". Taken names are skipped because a rename would silently replace an earlier damaged
    // file.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string aside = path.string() + std::string(PauseJournal::damagedSuffix);
        if (attempt > 0) aside += "-" + std::to_string(attempt + 1);
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
        std::filesystem::rename(path, aside, error);
        if (error) return "setting aside damaged " + path.string() + ": " + error.message();
        return "damaged " + path.string() + " set aside as " + aside;
    }
    return "damaged " + path.string() + " left in place: too many set aside already";
}

// Nothing to do, and nothing to report, where there is no file: a read-only folder with no
// journal in it is no failure.
std::optional<std::string> removeIfThere(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // Only a plain "not found" ends early. Any other doubt goes on to the removal, whose error is
    // then reported. A link is removed itself and its target stays.
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    std::filesystem::remove(path, error);
    if (error) return "removing " + path.string() + ": " + error.message();
    return std::nullopt;
}

}  // namespace

bool isUserAppUnit(std::string_view cgroup, uint32_t uid) {
    const std::string id = std::to_string(uid);
    const std::string prefix =
        "/user.slice/user-" + id + ".slice/user@" + id + ".service/app.slice/";
    if (!cgroup.starts_with(prefix)) return false;
    std::string_view rest = cgroup.substr(prefix.size());
    // Slices inside app.slice may come first ("app-firefox.slice/app-…scope"); the path ends
    // at the unit itself.
    while (true) {
        // After the prefix, "app-x.slice/app-x.scope" takes two rounds: the first part must be a
        // slice, the second has no slash left and must be a unit name. A trailing slash leaves an
        // empty last part, which is refused, and so is "..".
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (slash == std::string_view::npos) return isUnitName(part);
        if (part.empty() || part.starts_with('.') || !part.ends_with(".slice")) return false;
        rest = rest.substr(slash + 1);
    }
}

std::string PauseJournal::encode(const std::vector<PauseEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const PauseEntry& entry : entries) {
        nlohmann::json units = nlohmann::json::array();
        for (const HeldUnit& unit : entry.units) units.push_back(unitJson(unit));
        nlohmann::json stopped = nlohmann::json::array();
        for (const ProcessIdentity& process : entry.stopped)
            stopped.push_back(processJson(process));
        list.push_back({{"key", entry.key}, {"units", units}, {"stopped", stopped}});
    }
    return nlohmann::json{{"paused", list}}.dump();
}

// Here a text that is no journal and a journal without acceptable entries look the same. Where the
// difference matters, as in readJournal, decodeJournal has to be asked.
std::vector<PauseEntry> PauseJournal::decode(std::string_view text, uint32_t uid) {
    return decodeJournal(text, uid).value_or(std::vector<PauseEntry>{});
}

std::optional<std::vector<PauseEntry>> PauseJournal::decodeJournal(std::string_view text,
                                                                   uint32_t uid) {
    // With the last argument false the parser answers malformed text with a discarded value
    // instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto list = json.find("paused");
    if (list == json.end() || !list->is_array() || list->size() > maxEntries) return std::nullopt;
    std::vector<PauseEntry> entries;
    for (const nlohmann::json& item : *list) {
        if (auto entry = entryFrom(item, uid)) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::filesystem::path PauseJournal::previousURL() const {
    return std::filesystem::path(url_.string() + std::string(previousSuffix));
}

JournalRecovery PauseJournal::recover() const {
    removeStaleTemporaries(url_);
    removeStaleTemporaries(previousURL());
    JournalRecovery recovery;
    // A file in good form ends the search even when all its entries were dropped; the copy is read
    // only when the journal is missing or damaged. A damaged journal with a good copy gives two
    // notes, one for the file set aside and one for the copy used.
    for (const std::filesystem::path& path : {url_, previousURL()}) {
        const JournalFile file = readJournal(path, uid_);
        if (file.state == JournalFile::State::good) {
            if (path != url_) recovery.notes.push_back("using " + path.string());
            recovery.entries = file.entries;
            return recovery;
        }
        if (file.state == JournalFile::State::damaged) recovery.notes.push_back(setAside(path));
    }
    return recovery;
}

std::optional<std::string> PauseJournal::save(const std::vector<PauseEntry>& entries) const {
    if (entries.empty()) {
        std::optional<std::string> failure = removeIfThere(url_);
        // The copy's removal is tried even when the journal's failed, since a copy left alone
        // would be taken for the current list at the next recovery. The first failure is the one
        // reported.
        if (auto previous = removeIfThere(previousURL()); previous && !failure) failure = previous;
        return failure;
    }
    std::error_code error;
    std::filesystem::create_directories(url_.parent_path(), error);
    if (error) return "creating " + url_.parent_path().string() + ": " + error.message();
    // Dumping throws on a string that is not valid UTF-8, and a cgroup path is just bytes to the
    // kernel. The caller gets a description instead of an exception.
    try {
        const std::string text = encode(entries);
        // A failure here ends the save before the copy is touched, so the copy still holds the
        // list of an earlier save.
        if (auto failure = writeFileAtomically(url_, text)) return failure;
        return writeFileAtomically(previousURL(), text);
    } catch (const std::exception& failure) {
        return std::string("encoding: ") + failure.what();
    }
}

std::optional<std::filesystem::path> PauseJournal::defaultStateFolder() {
    // The first folder found wins. Only XDG_STATE_HOME is used as it stands; a home folder gets
    // ".local/state" added, so a HOME of "/home/a" gives "/home/a/.local/state".
    if (auto xdg = absoluteFolder(std::getenv("XDG_STATE_HOME"))) return xdg;
    if (const auto home = absoluteFolder(std::getenv("HOME"))) return *home / ".local/state";
    if (const auto home = accountHome()) return *home / ".local/state";
    return std::nullopt;
}

}  // namespace yipp
