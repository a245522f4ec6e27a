/*
 * Turns a quit or kill of an app or a single process into signaller calls. For an entity, the
 * member identities are copied first, then signalled one by one, and the separate results are
 * folded into one. Quitting an entity with a main process takes a longer path: quitApp is asked
 * first, and SIGTERM follows only when that request was not delivered.
 */
#include "core/actions/process_actions.hpp"

#include <algorithm>
#include <csignal>

namespace yipp {

namespace {

std::vector<ProcessIdentity> memberIdentities(const Entity& entity) {
    std::vector<ProcessIdentity> identities;
    identities.reserve(entity.members.size());
    for (const ProcessSample& member : entity.members) {
        identities.push_back(member.process.identity);
    }
    return identities;
}

bool isKind(const SignalResult& result, SignalResult::Kind kind) {
    return result.kind() == kind;
}

}  // namespace

ProcessActions::ProcessActions(std::shared_ptr<ProcessSignaller> signaller)
    : signaller_(std::move(signaller)) {}

void ProcessActions::quit(const Entity& entity, QuitDone done) const {
    std::vector<ProcessIdentity> members = memberIdentities(entity);
    if (!entity.mainPID) {
        done(sendToAll(*signaller_, SIGTERM, members));
        return;
    }
    // An app's windows may belong to any of its processes (a launcher's main process often has
    // none), so every member is asked, the main process first, in one request.
    std::vector<int32_t> pids{*entity.mainPID};
    // The main pid is already in the list, so it is skipped here: main 40 with members 38, 40, 41
    // gives 40, 38, 41.
    for (const ProcessIdentity& member : members) {
        if (member.pid != *entity.mainPID) pids.push_back(member.pid);
    }
    // The answer may come after this call has returned and the entity is gone, so the callback
    // owns the identities, the signaller and `done`.
    signaller_->quitApp(std::move(pids), [signaller = signaller_, members = std::move(members),
                                          done = std::move(done)](bool delivered) {
        done(delivered ? SignalResult::sent() : sendToAll(*signaller, SIGTERM, members));
    });
}

SignalResult ProcessActions::kill(const Entity& entity) const {
    std::vector<ProcessIdentity> identities = memberIdentities(entity);
    if (entity.mainPID) {
        const auto main = std::find_if(
            identities.begin(), identities.end(),
            [&](const ProcessIdentity& identity) { return identity.pid == *entity.mainPID; });
        // A swap, not a shift: 38, 39, 40 with main 40 becomes 40, 39, 38. A main pid that is not
        // among the members leaves the order as it was and gets no signal.
        if (main != identities.end()) std::iter_swap(identities.begin(), main);
    }
    return sendToAll(*signaller_, SIGKILL, identities);
}

SignalResult ProcessActions::quit(const ProcessSample& sample) const {
    return signaller_->send(SIGTERM, sample.process.identity);
}

SignalResult ProcessActions::kill(const ProcessSample& sample) const {
    return signaller_->send(SIGKILL, sample.process.identity);
}

bool ProcessActions::isAlive(int32_t pid) const {
    return signaller_->isAlive(pid);
}

SignalResult ProcessActions::combine(const std::vector<SignalResult>& results) {
    using Kind = SignalResult::Kind;
    const auto has = [&](Kind kind) {
        return std::any_of(results.begin(), results.end(),
                           [kind](const SignalResult& result) { return isKind(result, kind); });
    };
    if (has(Kind::notAllowed)) return SignalResult::notAllowed();
    const auto firstFailure =
        std::find_if(results.begin(), results.end(),
                     [](const SignalResult& result) { return isKind(result, Kind::failed); });
    if (firstFailure != results.end()) return *firstFailure;
    // Must come before the all_of below, which is true for an empty list and would answer
    // alreadyGone.
    if (results.empty()) return SignalResult::sent();
    const bool allGone = std::all_of(results.begin(), results.end(), [](const SignalResult& r) {
        return isKind(r, Kind::alreadyGone);
    });
    // One delivered signal is enough: sent plus alreadyGone gives sent.
    return allGone ? SignalResult::alreadyGone() : SignalResult::sent();
}

SignalResult ProcessActions::sendToAll(ProcessSignaller& signaller, int32_t signal,
                                       const std::vector<ProcessIdentity>& processes) {
    std::vector<SignalResult> results;
    results.reserve(processes.size());
    // A failure does not stop the loop; the remaining processes still get their signal.
    for (const ProcessIdentity& process : processes) {
        results.push_back(signaller.send(signal, process));
    }
    return combine(results);
}

}  // namespace yipp
