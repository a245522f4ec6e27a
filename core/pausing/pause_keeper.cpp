/*
 * Plans, carries out and undoes pauses, with the set of held apps in memory as the source for each
 * journal write. A pause runs from placing the members through the refusal check and the plan to
 * the journal, and only then to freezing and stopping; a resume releases first and rewrites the
 * journal after. Leftovers of an earlier run have to be resumed before the first pause, because
 * each write replaces the whole journal with what this run holds. Yielding goes its own way: it
 * shares the placing and the refusal check but is not journaled.
 */
#include "core/pausing/pause_keeper.hpp"

#include <algorithm>
#include <csignal>

namespace yipp {

namespace {

using Kind = PauseOutcome::Kind;

// The refusal stays empty here; outcomes of kind refused are built in place, where the reason is
// at hand.
PauseOutcome outcome(Kind kind, std::string detail = {}) {
    return PauseOutcome{kind, std::nullopt, std::move(detail)};
}

void addDetail(std::string& detail, const std::string& more) {
    if (!detail.empty()) detail += "; ";
    detail += more;
}

bool isEmpty(const PauseEntry& entry) {
    return entry.units.empty() && entry.stopped.empty();
}

}  // namespace

PauseKeeper::PauseKeeper(PauseControls controls, PauseJournal journal, DesktopGuard guard)
    : controls_(std::move(controls)), journal_(std::move(journal)), guard_(std::move(guard)) {}

std::vector<PlacedProcess> PauseKeeper::placed(const Entity& entity) const {
    std::vector<PlacedProcess> members;
    members.reserve(entity.members.size());
    for (const ProcessSample& member : entity.members) {
        members.push_back({member.process, controls_.processes->placeOf(member.process.identity)});
    }
    return members;
}

// May answer null, as any freezer can be missing. Entries planned by this run name a method picked
// from the freezers at hand, which hold relies on when it calls through without a check; entries
// from a journal or from marks have no such backing, so their users check first.
UnitFreezer* PauseKeeper::freezerFor(PauseMethod method) const {
    switch (method) {
        case PauseMethod::userManager:
            return controls_.userManager.get();
        case PauseMethod::unifiedFreeze:
            return controls_.unified.get();
        case PauseMethod::v1Freezer:
            return controls_.v1.get();
    }
    return nullptr;
}

// Null for niceIdle is an answer, not an error: no unit is weighed then, and yield lowers the
// priority of the process instead.
UnitWeigher* PauseKeeper::weigherFor(YieldMethod method) const {
    switch (method) {
        case YieldMethod::userManager:
            return controls_.userManagerWeights.get();
        case YieldMethod::unifiedWeights:
            return controls_.unifiedWeights.get();
        case YieldMethod::niceIdle:
            return nullptr;
    }
    return nullptr;
}

// Each freezer is asked about this very unit, so two units of one app may end up with different
// methods. None sends the unit's members to be stopped by signal.
std::optional<HeldUnit> PauseKeeper::heldUnit(const std::string& cgroup) const {
    const auto can = [&](const std::shared_ptr<UnitFreezer>& freezer) {
        return freezer && freezer->canFreeze(cgroup);
    };
    UnitLayout layout;
    layout.userManager = can(controls_.userManager);
    layout.unifiedWritable = can(controls_.unified);
    layout.v1Freezer = can(controls_.v1);
    const auto method = choosePauseMethod(layout);
    if (!method) return std::nullopt;
    return HeldUnit{*method, cgroup};
}

// Freezing a unit catches all its processes, so members of a unit already in the entry are
// skipped. With two members in one freezable unit and a third outside app.slice, the entry gets
// one unit and one stopped process.
PauseEntry PauseKeeper::planPause(const Entity& entity,
                                  const std::vector<PlacedProcess>& members) const {
    PauseEntry entry{entity.key, {}, {}};
    std::vector<RawProcess> loose;
    for (const PlacedProcess& member : members) {
        const auto& unit = member.place.unit;
        const bool inEntry =
            unit && std::any_of(entry.units.begin(), entry.units.end(),
                                [&](const HeldUnit& h) { return h.cgroup == *unit; });
        if (inEntry) continue;
        // A member whose unit has no freezer is stopped like a lone process.
        std::optional<HeldUnit> held;
        if (unit && member.place.appSlice) held = heldUnit(*unit);
        if (held) {
            entry.units.push_back(std::move(*held));
        } else {
            loose.push_back(member.process);
        }
    }
    entry.stopped = parentsFirst(loose);
    return entry;
}

// Saves everything held, not just a change, since the journal is replaced as a whole. The extra
// entry is a pause that is planned but not yet in held_; with nothing held and no extra, the save
// removes the files.
std::optional<std::string> PauseKeeper::writeJournal(const std::optional<PauseEntry>& extra) const {
    std::vector<PauseEntry> entries;
    for (const auto& [key, held] : held_) entries.push_back(held.entry);
    if (extra) entries.push_back(*extra);
    return journal_.save(entries);
}

std::optional<std::string> PauseKeeper::hold(PauseEntry& entry) {
    // Collects what really took hold, apart from what was planned, so that undo touches no process
    // that was never stopped.
    PauseEntry done{entry.key, {}, {}};
    const auto undo = [&](const std::string& why) {
        std::string ignored;
        release(done, ignored);
        return why;
    };
    for (const HeldUnit& unit : entry.units) {
        if (auto failure = freezerFor(unit.method)->freeze(unit.cgroup)) {
            // It may have frozen after all (a bus that timed out); thawing it is harmless.
            done.units.push_back(unit);
            return undo(*failure);
        }
        done.units.push_back(unit);
    }
    for (const ProcessIdentity& process : entry.stopped) {
        const SignalResult result = controls_.processes->signal(SIGSTOP, process);
        // A process that exited since the plan is no failure; it is left out of the entry and
        // never signalled later.
        if (result.kind() == SignalResult::Kind::alreadyGone) continue;
        if (result.kind() != SignalResult::Kind::sent) {
            return undo("stopping " + std::to_string(process.pid) + ": " + toString(result));
        }
        done.stopped.push_back(process);
    }
    // The caller's plan becomes the record of what is held, which may be shorter, or empty when
    // there were no units and each process had gone.
    entry = std::move(done);
    return std::nullopt;
}

PauseEntry PauseKeeper::release(const PauseEntry& entry, std::string& detail) {
    PauseEntry stuck{entry.key, {}, {}};
    // Children first, so no parent wakes to find a child it cannot wait for.
    for (auto process = entry.stopped.rbegin(); process != entry.stopped.rend(); ++process) {
        const SignalResult result = controls_.processes->signal(SIGCONT, *process);
        if (result.kind() == SignalResult::Kind::sent ||
            result.kind() == SignalResult::Kind::alreadyGone)
            continue;
        addDetail(detail, "continuing " + std::to_string(process->pid) + ": " + toString(result));
        // The walk runs backwards, so putting each one in front restores the order of parents
        // first. If 12 and then 10 of 10, 11, 12 refuse, the list reads 10, 12, ready for another
        // try.
        stuck.stopped.insert(stuck.stopped.begin(), *process);
    }
    for (const HeldUnit& unit : entry.units) {
        UnitFreezer* freezer = freezerFor(unit.method);
        if (!freezer) continue;
        const auto failure = freezer->thaw(unit.cgroup);
        // A unit that vanished while frozen took its processes with it.
        if (!failure || !freezer->isFrozen(unit.cgroup)) continue;
        addDetail(detail, "thawing " + unit.cgroup + ": " + *failure);
        stuck.units.push_back(unit);
    }
    return stuck;
}

PauseOutcome PauseKeeper::pause(const Entity& entity, std::optional<Date> until) {
    // Pausing a paused app only moves its deadline. The journal needs no write, because its
    // entries carry no deadline.
    if (held_.contains(entity.key)) {
        held_[entity.key].until = until;
        announce();
        return outcome(Kind::done);
    }
    const std::vector<PlacedProcess> members = placed(entity);
    if (const auto refusal = refusalFor(members, guard_)) {
        return PauseOutcome{Kind::refused, refusal, {}};
    }
    PauseEntry entry = planPause(entity, members);
    if (isEmpty(entry)) return outcome(Kind::gone);
    // Noted before anything is frozen, so a crash right after leaves a way back.
    if (auto failure = writeJournal(entry)) return outcome(Kind::notNoted, *failure);
    if (auto failure = hold(entry)) {
        (void)writeJournal();
        return outcome(Kind::failed, *failure);
    }
    // Seen after a successful hold when the processes exited between the plan and their signals.
    // The entry noted beforehand is taken out of the journal again.
    if (isEmpty(entry)) {
        (void)writeJournal();
        return outcome(Kind::gone);
    }
    // The write that follows narrows the journal to what took hold. Its failure is let go, since
    // the list noted before the freeze already covers all of it.
    held_[entity.key] = Held{std::move(entry), until};
    (void)writeJournal();
    announce();
    return outcome(Kind::done);
}

PauseOutcome PauseKeeper::resume(const EntityKey& key) {
    const auto found = held_.find(key);
    if (found == held_.end()) return outcome(Kind::done);
    std::string detail;
    PauseEntry stuck = release(found->second.entry, detail);
    // What would not let go stays in held_ with its old deadline, so resumeDue tries it again on
    // its next call. Listeners hear nothing then, as the set of paused apps is unchanged.
    if (isEmpty(stuck)) {
        held_.erase(found);
        announce();
    } else {
        found->second.entry = std::move(stuck);
    }
    // A failed write counts as a failed resume even when the app runs again, so a caller that
    // needs to know has to ask isPaused.
    if (auto failure = writeJournal()) addDetail(detail, *failure);
    return detail.empty() ? outcome(Kind::done) : outcome(Kind::failed, detail);
}

std::vector<DueResume> PauseKeeper::resumeDue(Date now) {
    // Keys are gathered first because resume erases from held_, which must not happen while it is
    // being walked. A deadline equal to now is due: until 100 resumes at 100, not at 99.
    std::vector<DueResume> due;
    for (const auto& [key, held] : held_) {
        if (held.until && *held.until <= now) due.push_back(DueResume{key, {}});
    }
    for (DueResume& resumed : due) resumed.outcome = resume(resumed.key);
    return due;
}

void PauseKeeper::resumeAll() {
    // Copied for the same reason as in resumeDue. An entry that will not thaw stays held, and the
    // loop goes on to the next key.
    std::vector<EntityKey> keys;
    for (const auto& [key, held] : held_) keys.push_back(key);
    for (const EntityKey& key : keys) resume(key);
}

LeftoverResume PauseKeeper::resumeLeftovers() {
    JournalRecovery recovery = journal_.recover();
    bool anotherDogHolds = false;
    const std::vector<PauseEntry> entries = leftovers(recovery, anotherDogHolds);
    LeftoverResume result;
    result.notes = std::move(recovery.notes);
    for (PauseEntry entry : entries) {
        // Only what is still frozen: a unit thawed by hand, or a process continued by hand,
        // stays as it is, and a pid taken by another process is never signalled.
        std::erase_if(entry.units, [&](const HeldUnit& unit) {
            UnitFreezer* freezer = freezerFor(unit.method);
            return !freezer || !freezer->isFrozen(unit.cgroup);
        });
        std::erase_if(entry.stopped, [&](const ProcessIdentity& process) {
            return !controls_.processes->isStopped(process);
        });
        if (isEmpty(entry)) continue;
        std::string detail;
        PauseEntry stuck = release(entry, detail);
        if (isEmpty(stuck)) {
            result.resumed.push_back(entry.key);
            continue;
        }
        result.failures.push_back(detail);
        result.stuck.push_back(stuck.key);
        // Kept in the journal, and tried again at the next resume of everything.
        const EntityKey key = stuck.key;
        // Without a deadline resumeDue never picks it up; it waits for resume or resumeAll.
        held_[key] = Held{std::move(stuck), std::nullopt};
    }
    if (!held_.empty()) announce();
    // A journal another running dog still needs is its own.
    if (anotherDogHolds) return result;
    // With nothing stuck, held_ is empty and this removes both journal files, as there is nothing
    // left to thaw. Otherwise they now list only the stuck entries.
    if (auto failure = writeJournal()) result.failures.push_back(*failure);
    return result;
}

PauseKeeper::PausedApps PauseKeeper::paused() const {
    PausedApps paused;
    for (const auto& [key, held] : held_) paused.emplace(key, held.until);
    return paused;
}

// Hands over a full copy of the paused set, so a listener needs no earlier state. It has to be
// called after held_ has changed, never before.
void PauseKeeper::announce() const {
    if (listener_) listener_(paused());
}

std::vector<PauseEntry> PauseKeeper::leftovers(JournalRecovery& recovery,
                                               bool& anotherDogHolds) const {
    std::vector<PauseEntry> entries = std::move(recovery.entries);
    // Marks are kept per method, so a unit counts as held elsewhere only when the marks of the
    // method it was frozen with say so.
    const auto heldElsewhere = [&](const HeldUnit& unit) {
        for (const auto& [method, marks] : controls_.marks) {
            if (method == unit.method && marks->heldByAnotherDog(unit.cgroup)) return true;
        }
        return false;
    };
    // One journal serves one dog: when a running dog holds any unit it lists, all of it is that
    // dog's.
    anotherDogHolds = std::any_of(entries.begin(), entries.end(), [&](const PauseEntry& entry) {
        return std::any_of(entry.units.begin(), entry.units.end(), heldElsewhere);
    });
    // Clearing drops only the journal's entries; orphaned marked units are still gathered below
    // and thawed.
    if (anotherDogHolds) entries.clear();
    // Marked units the journal does not list: it was lost, or set aside as damaged.
    for (const auto& [method, marks] : controls_.marks) {
        for (const std::string& cgroup : marks->orphaned()) {
            const HeldUnit unit{method, cgroup};
            const bool listed = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
                return std::find(e.units.begin(), e.units.end(), unit) != e.units.end();
            });
            // The marks know the unit but not the app it belonged to, so the cgroup path itself
            // serves as the key under which it is reported.
            if (!listed) entries.push_back(PauseEntry{EntityKey::process(cgroup), {unit}, {}});
        }
    }
    return entries;
}

std::optional<Date> PauseKeeper::pausedUntil(const EntityKey& key) const {
    const auto found = held_.find(key);
    return found == held_.end() ? std::nullopt : found->second.until;
}

PauseOutcome PauseKeeper::yield(const Entity& entity) {
    if (yielding_.contains(entity.key)) return outcome(Kind::done);
    const std::vector<PlacedProcess> members = placed(entity);
    if (const auto refusal = refusalFor(members, guard_)) {
        return PauseOutcome{Kind::refused, refusal, {}};
    }
    Yielding yielding;
    std::string detail;
    std::vector<std::string> weighed;
    for (const PlacedProcess& member : members) {
        const auto& unit = member.place.unit;
        // A weight covers the whole unit, so it is set once however many members share it. Two
        // members in one weighable unit and one outside give one weight and one lowered process,
        // and the app then yields until restart.
        if (unit && std::find(weighed.begin(), weighed.end(), *unit) != weighed.end()) continue;
        if (unit && member.place.appSlice) {
            UnitLayout layout;
            layout.userManager =
                controls_.userManagerWeights && controls_.userManagerWeights->canWeigh(*unit);
            layout.unifiedWeights =
                controls_.unifiedWeights && controls_.unifiedWeights->canWeigh(*unit);
            const YieldMethod method = chooseYieldMethod(layout);
            if (UnitWeigher* weigher = weigherFor(method)) {
                if (auto failure = weigher->setLowest(*unit)) {
                    addDetail(detail, *failure);
                } else {
                    yielding.units.emplace_back(method, *unit);
                    weighed.push_back(*unit);
                }
                continue;
            }
        }
        if (auto failure = controls_.processes->lowerPriority(member.process.identity)) {
            addDetail(detail, *failure);
        } else {
            yielding.untilRestart = true;
        }
    }
    // Nothing took effect. With no error noted there were no members to act on; otherwise the
    // errors are the answer. In both cases the app is not recorded as yielding.
    if (yielding.units.empty() && !yielding.untilRestart) {
        return outcome(detail.empty() ? Kind::gone : Kind::failed, detail);
    }
    // Recorded even when some members failed, so that stopYielding can restore the units that did
    // change. The outcome is still failed, with the errors in its detail.
    yielding_[entity.key] = std::move(yielding);
    return detail.empty() ? outcome(Kind::done) : outcome(Kind::failed, detail);
}

PauseOutcome PauseKeeper::stopYielding(const EntityKey& key) {
    const auto found = yielding_.find(key);
    if (found == yielding_.end()) return outcome(Kind::done);
    std::string detail;
    for (const auto& [method, unit] : found->second.units) {
        // The weigher is there, since yield records a unit only after this method's weigher has
        // set it.
        if (auto failure = weigherFor(method)->restore(unit)) addDetail(detail, *failure);
    }
    found->second.units.clear();
    // A niced process cannot be raised again by its user; it stays calm until it restarts.
    if (!found->second.untilRestart) yielding_.erase(found);
    return detail.empty() ? outcome(Kind::done) : outcome(Kind::failed, detail);
}

YieldState PauseKeeper::yieldState(const EntityKey& key) const {
    const auto found = yielding_.find(key);
    if (found == yielding_.end()) return YieldState::none;
    // One niced process is enough to make the whole app count as yielding until restart, even if
    // its units could be restored.
    return found->second.untilRestart ? YieldState::untilRestart : YieldState::undoable;
}

}  // namespace yipp
