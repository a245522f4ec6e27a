/*
 * Moves learned usage between memory and one JSON file. Saving runs through encode and to_json
 * into an atomic write; loading reads a bounded amount of text and hands it to decode. The
 * from_json helpers throw at the first malformed part and decode turns that into empty knowledge,
 * so a file's statistics are taken together or not at all. Slots and statistics alternate in one
 * flat array, which makes their order part of the format.
 */
#include "core/judgement/usual_usage_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "core/common/atomic_file.hpp"
#include "core/common/decoding_error.hpp"
#include "core/common/home_folder.hpp"
#include "core/common/json_decoding.hpp"

namespace yipp {

namespace {

// Entries that cannot be written faithfully are left out rather than spoil the whole file:
// a key that is not UTF-8 (a raw path) and figures that JSON cannot hold.
bool isWritable(const UsualUsage::Slot& slot, const UsualUsage::Stat& stat) {
    // nlohmann writes NaN and infinity as null, so the figure would be lost on the way to the
    // file.
    if (!std::isfinite(stat.mean) || !std::isfinite(stat.variance) ||
        !std::isfinite(stat.observed) || !std::isfinite(stat.lastSeen.secondsSinceReference)) {
        return false;
    }
    // dump throws on text that is not UTF-8. Trying the key alone finds the one bad entry here,
    // before it can make the dump of the whole document fail in encode.
    try {
        (void)nlohmann::json(slot.key.payload()).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

UsualUsage::Slot slotFrom(const nlohmann::json& json) {
    const nlohmann::json& object = requireObject(json, "slot");
    const EntityKey key = requireMember(object, "key").get<EntityKey>();
    const std::optional<Resource> resource = resourceFromString(requireString(object, "resource"));
    if (!resource) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "Unknown resource.");
    }
    return UsualUsage::Slot{key, *resource};
}

UsualUsage::Stat statFrom(const nlohmann::json& json) {
    const nlohmann::json& object = requireObject(json, "stat");
    return UsualUsage::Stat{requireNumber(object, "mean"), requireNumber(object, "variance"),
                            requireNumber(object, "observed"),
                            Date{requireNumber(object, "lastSeen")}};
}

// No text means that nothing usable was read; tooLarge tells the oversized case apart, because
// load moves only such a file aside.
struct FileRead {
    std::optional<std::string> text;
    bool tooLarge = false;
};

// Reads until the end, or until more than `limit` bytes have come (a file that grew meanwhile).
FileRead readAll(int fd, std::size_t limit) {
    FileRead read;
    read.text.emplace();
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A signal arrived before any data did; nothing is lost, so the read is repeated.
        if (count < 0 && errno == EINTR) continue;
        // An error discards what has come so far, so that half a file is not taken for a whole
        // one. At a plain end of file the text stays, even when empty.
        if (count < 0) read.text.reset();
        if (count <= 0) break;
        read.text->append(buffer, static_cast<std::size_t>(count));
        // Tested after each append, so the text exceeds the limit by at most one buffer, 65536
        // bytes, before reading stops.
        if (read.text->size() > limit) return FileRead{std::nullopt, true};
    }
    return read;
}

// Regular files only: a folder or a pipe in its place is as good as no file. A file over
// `limit` bytes is not read at all.
FileRead readWholeFile(const std::filesystem::path& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe. The type is
    // then checked on the open descriptor, so the file examined is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat info {};
    FileRead read;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The size is only a first look that spares the reading; readAll applies the limit again
        // to the bytes that really come.
        read = static_cast<std::size_t>(info.st_size) > limit ? FileRead{std::nullopt, true}
                                                              : readAll(fd, limit);
    }
    ::close(fd);
    return read;
}

}  // namespace

void to_json(nlohmann::json& json, const UsualUsage& usual) {
    nlohmann::json stats = nlohmann::json::array();
    for (const auto& [slot, stat] : usual.stats()) {
        if (!isWritable(slot, stat)) continue;
        // Two pushes per statistic, slot first: from_json pairs element i with element i + 1.
        stats.push_back({{"key", slot.key}, {"resource", toString(slot.resource)}});
        stats.push_back({{"mean", stat.mean},
                         {"variance", stat.variance},
                         {"observed", stat.observed},
                         {"lastSeen", stat.lastSeen.secondsSinceReference}});
    }
    json = {{"stats", std::move(stats)}};
}

void from_json(const nlohmann::json& json, UsualUsage& usual) {
    const nlohmann::json& stats = requireMember(requireObject(json, "UsualUsage"), "stats");
    if (!stats.is_array()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, "Expected an array for \"stats\".");
    }
    // Six elements make three pairs; a seventh would be a slot without its statistic, and i + 1
    // below would run past the end.
    if (stats.size() % 2 != 0) {
        throw DecodingError(DecodingError::Kind::dataCorrupted,
                            "Expected to decode a value for every slot.");
    }
    UsualUsage::Stats read;
    for (std::size_t i = 0; i < stats.size(); i += 2) {
        // A slot that occurs twice keeps the later statistic.
        read[slotFrom(stats[i])] = statFrom(stats[i + 1]);
    }
    // The constructor trims to maxSlots, so a longer file cannot exceed the cap. Assigning only
    // now leaves `usual` untouched when an entry throws.
    usual = UsualUsage(std::move(read));
}

std::string UsualUsageStore::encode(const UsualUsage& usual) {
    return nlohmann::json(usual).dump();
}

UsualUsage UsualUsageStore::decode(std::string_view text) {
    // With false as the last argument, bad syntax gives a discarded value instead of an exception.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return UsualUsage();
    try {
        return json.get<UsualUsage>();
    } catch (const DecodingError&) {
        return UsualUsage();
    } catch (const nlohmann::json::exception&) {
        return UsualUsage();
    }
}

UsualUsage UsualUsageStore::load() const {
    // Loading happens once, at start, before any save of this run can be under way.
    removeStaleTemporaries(url_);
    FileRead read = readWholeFile(url_, maxFileBytes);
    if (read.tooLarge) {
        // Kept beside it for whoever wants to look; parsing it would stall the start.
        std::error_code ignored;
        // A failed rename changes nothing for the caller, which starts with empty knowledge either
        // way.
        std::filesystem::rename(url_, damagedURL(), ignored);
        return UsualUsage();
    }
    return read.text ? decode(*read.text) : UsualUsage();
}

std::optional<std::string> UsualUsageStore::save(const UsualUsage& usual) const {
    std::error_code error;
    std::filesystem::create_directories(url_.parent_path(), error);
    if (error) return "creating " + url_.parent_path().string() + ": " + error.message();
    try {
        return writeFileAtomically(url_, encode(usual));
    } catch (const std::exception& failure) {
        // Exceptions become text here, so callers have one form of failure to handle.
        return std::string("encoding: ") + failure.what();
    }
}

std::optional<std::filesystem::path> userDataFolder(const char* xdgDataHome, const char* home) {
    if (const auto xdg = absoluteFolder(xdgDataHome)) return xdg;
    if (const auto homeFolder = absoluteFolder(home)) return *homeFolder / ".local/share";
    return std::nullopt;
}

std::optional<std::filesystem::path> UsualUsageStore::defaultDataFolder() {
    if (auto folder = userDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) {
        return folder;
    }
    // The account's home is asked for only when neither variable gave a folder.
    if (const auto home = accountHome()) return *home / ".local/share";
    return std::nullopt;
}

}  // namespace yipp
