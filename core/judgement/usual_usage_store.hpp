#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/judgement/usual_usage.hpp"

namespace yipp {

// Keeps learned usual usage in "yippYippCPU/usual.json" under the per-user data folder.
class UsualUsageStore {
public:
    static constexpr std::string_view relativePath = "yippYippCPU/usual.json";
    // A full file (UsualUsage::maxSlots entries with ordinary paths) stays far below this; a
    // larger one is damaged, and is set aside instead of read.
    static constexpr std::size_t maxFileBytes = 4u << 20;

    explicit UsualUsageStore(const std::filesystem::path& dataFolder)
        : url_(dataFolder / relativePath) {}

    const std::filesystem::path& url() const { return url_; }
    // Where a file too large to be real is moved, replacing an older one.
    std::filesystem::path damagedURL() const { return url_.string() + ".damaged"; }

    // Never fails: a missing, unreadable or malformed file is empty knowledge. Removes the
    // temporary files of a save that was cut short, and sets a far too large file aside.
    UsualUsage load() const;
    // Writes atomically, so a crash or a full disk keeps the previous file whole.
    // Returns a description of the failure, or none on success.
    std::optional<std::string> save(const UsualUsage& usual) const;

    // The file's text form; decoding that fails yields empty knowledge.
    static std::string encode(const UsualUsage& usual);
    static UsualUsage decode(std::string_view text);

    // $XDG_DATA_HOME, else $HOME/.local/share, else the home folder of the user's account.
    static std::optional<std::filesystem::path> defaultDataFolder();

private:
    std::filesystem::path url_;
};

// The XDG rule on its own: relative or empty values do not count.
std::optional<std::filesystem::path> userDataFolder(const char* xdgDataHome, const char* home);

// {"stats":[slot, stat, slot, stat, …]}; decoding throws DecodingError.
void to_json(nlohmann::json& json, const UsualUsage& usual);
void from_json(const nlohmann::json& json, UsualUsage& usual);

}  // namespace yipp
