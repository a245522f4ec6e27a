#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pausing/pause_plan.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/sampling/process_identity.hpp"

namespace yipp {

// One unit the dog froze.
struct HeldUnit {
    PauseMethod method = PauseMethod::unifiedFreeze;
    std::string cgroup;  // the unit's cgroup path below the user's service manager

    friend bool operator==(const HeldUnit&, const HeldUnit&) = default;
};

// Everything the dog holds still for one app: its units, and its other members stopped by
// signal (parents first).
struct PauseEntry {
    EntityKey key;
    std::vector<HeldUnit> units;
    std::vector<ProcessIdentity> stopped;

    friend bool operator==(const PauseEntry&, const PauseEntry&) = default;
};

// Whether a unit path may be thawed at all: a unit in this user's app.slice, nothing that could
// climb out of it.
bool isUserAppUnit(std::string_view cgroup, uint32_t uid);

// What a start finds in the journal: the entries to thaw, and a line for each file it had to set
// aside or fall back from.
struct JournalRecovery {
    std::vector<PauseEntry> entries;
    std::vector<std::string> notes;
};

// Keeps "yippYippCPU/paused.json" in the user's state folder: what is frozen right now, so that
// the next start thaws what a crash or a power cut left frozen. Each save writes the list twice,
// to the journal and to "paused.json.previous" beside it, so that a journal damaged or removed
// behind the dog's back still leaves a good copy. A damaged file is set aside, never deleted.
class PauseJournal {
public:
    static constexpr std::string_view relativePath = "yippYippCPU/paused.json";
    static constexpr std::string_view previousSuffix = ".previous";
    static constexpr std::string_view damagedSuffix = ".damaged";
    // Far more than any real list; a larger file is not read.
    static constexpr std::size_t maxFileBytes = 256u << 10;
    static constexpr std::size_t maxEntries = 256;

    PauseJournal(const std::filesystem::path& stateFolder, uint32_t uid)
        : url_(stateFolder / relativePath), uid_(uid) {}

    const std::filesystem::path& url() const { return url_; }
    std::filesystem::path previousURL() const;

    // What the journal lists, else what its good copy lists. A damaged or hostile file is set
    // aside (renamed, with a note); any entry that names something other than this user's app
    // units and processes is left out.
    JournalRecovery recover() const;
    std::vector<PauseEntry> load() const { return recover().entries; }
    // Writes both files atomically; an empty list removes them. A description of the failure,
    // or none.
    std::optional<std::string> save(const std::vector<PauseEntry>& entries) const;

    static std::string encode(const std::vector<PauseEntry>& entries);
    static std::vector<PauseEntry> decode(std::string_view text, uint32_t uid);
    // None when the text is not a journal at all; else its acceptable entries.
    static std::optional<std::vector<PauseEntry>> decodeJournal(std::string_view text,
                                                                uint32_t uid);

    // $XDG_STATE_HOME, else $HOME/.local/state.
    static std::optional<std::filesystem::path> defaultStateFolder();

private:
    std::filesystem::path url_;
    uint32_t uid_;
};

}  // namespace yipp
