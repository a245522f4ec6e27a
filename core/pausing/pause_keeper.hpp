#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/date.hpp"
#include "core/pausing/pause_journal.hpp"
#include "core/pausing/pause_marks.hpp"
#include "core/pausing/pause_plan.hpp"
#include "core/pausing/pause_system.hpp"
#include "core/sampling/entity.hpp"

namespace yipp {

// The ways this machine offers; any freezer or weigher may be missing.
struct PauseControls {
    std::shared_ptr<UnitFreezer> userManager;
    std::shared_ptr<UnitFreezer> unified;
    std::shared_ptr<UnitFreezer> v1;
    std::shared_ptr<UnitWeigher> userManagerWeights;
    std::shared_ptr<UnitWeigher> unifiedWeights;
    std::shared_ptr<ProcessHolder> processes;
    // Per freezing method, the marks its freezer leaves on what it froze; none where unmarked.
    std::vector<std::pair<PauseMethod, std::shared_ptr<PauseMarks>>> marks = {};
};

// What became of a pause, a resume, a yield or its undoing.
struct PauseOutcome {
    enum class Kind : uint8_t {
        done,
        refused,   // `refusal` says why
        notNoted,  // the journal could not be written, so nothing was frozen
        failed,    // the system refused; nothing stays frozen that could not be thawed
        gone,      // nothing of the app was left to act on
    };
    Kind kind = Kind::done;
    std::optional<PauseRefusal> refusal;
    std::string detail;  // what the system said, for the log

    friend bool operator==(const PauseOutcome&, const PauseOutcome&) = default;
};

// A resume the keeper made because its time was up, and what became of it.
struct DueResume {
    EntityKey key;
    PauseOutcome outcome;

    friend bool operator==(const DueResume&, const DueResume&) = default;
};

// What a start did with the pauses an earlier run left behind.
struct LeftoverResume {
    std::vector<EntityKey> resumed;     // running again
    std::vector<EntityKey> stuck;       // would not thaw: still paused, until the user resumes
    std::vector<std::string> notes;     // the journal's own (a damaged file set aside, a copy used)
    std::vector<std::string> failures;  // what would not thaw, and a journal not written

    friend bool operator==(const LeftoverResume&, const LeftoverResume&) = default;
};

// How an app is yielding, as its row tells it.
enum class YieldState : uint8_t { none, undoable, untilRestart };

// Pauses and resumes apps and lets them yield, and never loses track of what it froze: the
// journal lists every frozen unit and stopped process before it is frozen. One thread at a time.
class PauseKeeper {
public:
    // Each paused app and when it resumes by itself (none: when the user resumes it).
    using PausedApps = std::unordered_map<EntityKey, std::optional<Date>>;
    using PausedListener = std::function<void(PausedApps)>;

    PauseKeeper(PauseControls controls, PauseJournal journal, DesktopGuard guard);

    // Told, on the keeper's thread, what is paused after every change of it.
    void onPausedChanged(PausedListener listener) { listener_ = std::move(listener); }
    PausedApps paused() const;

    // `until` none: until the user resumes.
    PauseOutcome pause(const Entity& entity, std::optional<Date> until);
    PauseOutcome resume(const EntityKey& key);
    // Resumes every pause whose time is up at `now`; answers each with what became of it.
    std::vector<DueResume> resumeDue(Date now);
    // Resumes everything this run paused, as the dog quits.
    void resumeAll();
    // At start: thaws what the journal lists and is still frozen, from a run that ended without
    // thawing, and what the marks say such a run froze. What another running dog holds stays
    // as it is, and so does its journal.
    LeftoverResume resumeLeftovers();

    PauseOutcome yield(const Entity& entity);
    PauseOutcome stopYielding(const EntityKey& key);

    bool isPaused(const EntityKey& key) const { return held_.contains(key); }
    bool anyPaused() const { return !held_.empty(); }
    // When a paused app resumes by itself; none for "until resumed" and for apps not paused.
    std::optional<Date> pausedUntil(const EntityKey& key) const;
    YieldState yieldState(const EntityKey& key) const;

    void setTrayHost(std::optional<int32_t> pid) { guard_.trayHostPid = pid; }

private:
    struct Held {
        PauseEntry entry;
        std::optional<Date> until;
    };
    struct Yielding {
        std::vector<std::pair<YieldMethod, std::string>> units;
        bool untilRestart = false;
    };

    std::vector<PlacedProcess> placed(const Entity& entity) const;
    std::optional<HeldUnit> heldUnit(const std::string& cgroup) const;
    UnitFreezer* freezerFor(PauseMethod method) const;
    UnitWeigher* weigherFor(YieldMethod method) const;
    PauseEntry planPause(const Entity& entity, const std::vector<PlacedProcess>& members) const;
    std::optional<std::string> hold(PauseEntry& entry);
    // Thaws and continues, children first; answers the parts that would not let go.
    PauseEntry release(const PauseEntry& entry, std::string& detail);
    std::optional<std::string> writeJournal(const std::optional<PauseEntry>& extra = {}) const;
    void announce() const;
    // The journal's entries (none when another running dog holds what it lists) and the
    // orphaned marked units it does not list.
    std::vector<PauseEntry> leftovers(JournalRecovery& recovery, bool& anotherDogHolds) const;

    PauseControls controls_;
    PauseJournal journal_;
    DesktopGuard guard_;
    std::unordered_map<EntityKey, Held> held_;
    std::unordered_map<EntityKey, Yielding> yielding_;
    PausedListener listener_;
};

}  // namespace yipp
