/*
 * Turns quit and kill requests on an entity or a single process into signals and checks them
 * against a fake signaller that records calls and returns scripted results. Quitting an entity
 * with a main process first asks the desktop to close its windows and falls back to SIGTERM if
 * none answers, while kill goes straight to SIGKILL. The fixture and the actions share the fake by
 * pointer, so a test scripts it before the call and reads its records afterwards. The closing
 * tests cover the static helpers that combine results and decide whether the user may act.
 */
#include "core/actions/process_actions.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/fakes/fake_process_signaller.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::FakeProcessSignaller;
using testing::rawProcess;
using testing::sample;

// Members keep the order of pids, which the order checks below rely on. mainPID is not checked
// against pids, so a test can name a main process that is no member.
Entity entityWith(std::vector<int32_t> pids, std::optional<int32_t> mainPID) {
    std::vector<ProcessSample> members;
    for (int32_t pid : pids) members.push_back(sample(rawProcess(pid, "/opt/app/bin")));
    return Entity(EntityKey::app("com.example.app"), "App", "/opt/app", mainPID, std::move(members),
                  true);
}

class ProcessActionsTest : public ::testing::Test {
protected:
    // Must stay above actions: members are initialised in declaration order, and actions takes
    // this pointer.
    std::shared_ptr<FakeProcessSignaller> signaller = std::make_shared<FakeProcessSignaller>();
    ProcessActions actions{signaller};
};

// The outcome of a quit, once it came.
std::optional<SignalResult> quitNow(const ProcessActions& actions, const Entity& entity) {
    // Stays empty if the answer has not come by the time quit returns. The callback writes to this
    // local by reference, so the helper must not be used with a signaller that answers later.
    std::optional<SignalResult> outcome;
    actions.quit(entity, [&](SignalResult result) { outcome = result; });
    return outcome;
}

TEST_F(ProcessActionsTest, QuitWithoutMainProcessSignalsEveryMemberInOrder) {
    EXPECT_EQ(quitNow(actions, entityWith({30, 10, 20}, std::nullopt)), SignalResult::sent());
    EXPECT_TRUE(signaller->quitAppCalls.empty());
    EXPECT_EQ(signaller->sentPIDs(), (std::vector<int32_t>{30, 10, 20}));
    for (const auto& call : signaller->sent) EXPECT_EQ(call.signal, SIGTERM);
}

TEST_F(ProcessActionsTest, QuitAsksAllMembersAtOnceMainFirstAndSignalsOnlyWhenNoWindowAnswers) {
    struct Case {
        const char* name;
        std::vector<int32_t> answering;  // pids whose windows take the close request
        bool signalled;
    };
    const Case cases[] = {
        {"the main process has the windows", {10}, false},
        {"a helper has the windows", {30}, false},
        {"both have windows", {10, 30}, false},
        {"no process has a window", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case keeps calls from piling up. The fixture's actions still hold the
        // old one, hence the new ProcessActions below.
        signaller = std::make_shared<FakeProcessSignaller>();
        for (int32_t pid : c.answering) signaller->apps[pid] = true;
        // One member already gone does not change the outcome: combined with the sent results of
        // 10 and 20 it still gives sent.
        signaller->results[30] = SignalResult::alreadyGone();
        EXPECT_EQ(quitNow(ProcessActions(signaller), entityWith({30, 10, 20}, 10)),
                  SignalResult::sent());
        // One request carries all pids, with the main process 10 trading places with the first
        // member: 30, 10, 20 becomes 10, 30, 20. The SIGTERM fallback below keeps the plain member
        // order instead.
        EXPECT_EQ(signaller->quitAppCalls, (std::vector<std::vector<int32_t>>{{10, 30, 20}}));
        const std::vector<int32_t> signalled =
            c.signalled ? std::vector<int32_t>{30, 10, 20} : std::vector<int32_t>{};
        EXPECT_EQ(signaller->sentPIDs(), signalled);
    }
}

TEST_F(ProcessActionsTest, AQuitAnswersWhenTheDesktopDoesEvenAfterTheActionsAreGone) {
    // The fake now keeps the callback until answerQuitApps is called.
    signaller->holdQuitApps = true;
    std::optional<SignalResult> outcome;
    {
        // Both the actions and the temporary entity are destroyed before the answer comes, so the
        // pending callback has to own whatever it needs for the fallback.
        const ProcessActions shortLived(signaller);
        shortLived.quit(entityWith({10, 11}, 10), [&](SignalResult result) { outcome = result; });
    }
    EXPECT_FALSE(outcome.has_value());
    EXPECT_TRUE(signaller->sent.empty());
    signaller->answerQuitApps();
    // No pid was scripted as having a window, so the late answer leads to signals for 10 and 11.
    EXPECT_EQ(outcome, SignalResult::sent());
    EXPECT_EQ(signaller->sentPIDs(), (std::vector<int32_t>{10, 11}));
}

TEST_F(ProcessActionsTest, KillSendsSIGKILLToTheMainProcessFirst) {
    struct Case {
        std::vector<int32_t> members;
        std::optional<int32_t> mainPID;
        std::vector<int32_t> expected;
    };
    // The main process swaps with the first member, so 201, 202, 200 gives 200, 202, 201 and not
    // 200, 201, 202. A main pid outside the members, like 999, gets no signal, and an entity
    // without members still reports sent.
    const Case cases[] = {
        {{201, 200, 202}, 200, {200, 201, 202}},
        {{201, 202, 200}, 200, {200, 202, 201}},
        {{201, 202}, 999, {201, 202}},
        {{201, 202}, std::nullopt, {201, 202}},
        {{}, 200, {}},
    };
    for (const Case& c : cases) {
        signaller->sent.clear();
        EXPECT_EQ(actions.kill(entityWith(c.members, c.mainPID)), SignalResult::sent());
        EXPECT_EQ(signaller->sentPIDs(), c.expected);
        for (const auto& call : signaller->sent) EXPECT_EQ(call.signal, SIGKILL);
    }
    EXPECT_TRUE(signaller->quitAppCalls.empty());
}

TEST_F(ProcessActionsTest, EntityActionsPassTheIdentityTheUserSaw) {
    const Entity entity = entityWith({201, 200}, 200);
    actions.kill(entity);
    ASSERT_EQ(signaller->sent.size(), 2u);
    // The main process 200 is members[1] but is signalled first. The whole identity is compared,
    // not just the pid.
    EXPECT_EQ(signaller->sent[0].process, entity.members[1].process.identity);
    EXPECT_EQ(signaller->sent[1].process, entity.members[0].process.identity);
}

TEST_F(ProcessActionsTest, SingleProcessActionsSendOneSignalAndReturnItsResult) {
    const ProcessSample member = sample(rawProcess(42, "/usr/bin/x"));
    // A single process returns the signaller's result directly, with no callback and nothing to
    // combine.
    signaller->results[42] = SignalResult::notAllowed();
    EXPECT_EQ(actions.quit(member), SignalResult::notAllowed());
    EXPECT_EQ(actions.kill(member), SignalResult::notAllowed());
    const std::vector<FakeProcessSignaller::Sent> expected{{SIGTERM, member.process.identity},
                                                           {SIGKILL, member.process.identity}};
    EXPECT_EQ(signaller->sent, expected);
}

TEST_F(ProcessActionsTest, EntityOutcomeIsTheCombinationOfMemberOutcomes) {
    // Pid 1 has no scripted result and counts as sent. The failure outranks it, and the refusal of
    // pid 3 then outranks the failure.
    signaller->results[2] = SignalResult::failed(5);
    signaller->results[3] = SignalResult::notAllowed();
    EXPECT_EQ(actions.kill(entityWith({1, 2}, std::nullopt)), SignalResult::failed(5));
    EXPECT_EQ(quitNow(actions, entityWith({1, 2, 3}, std::nullopt)), SignalResult::notAllowed());
}

TEST_F(ProcessActionsTest, IsAliveForwardsToTheSignaller) {
    // Pid 8 has no entry, and the fake reports such pids as alive.
    signaller->alive[7] = false;
    EXPECT_FALSE(actions.isAlive(7));
    EXPECT_TRUE(actions.isAlive(8));
}

TEST(ProcessActionsCombine, FollowsThePrecedenceRules) {
    const auto sent = SignalResult::sent();
    const auto gone = SignalResult::alreadyGone();
    const auto denied = SignalResult::notAllowed();
    const auto failed = [](int32_t code) { return SignalResult::failed(code); };
    struct Case {
        std::vector<SignalResult> results;
        SignalResult expected;
    };
    // A refusal beats a failure, a failure beats sent, and sent beats gone. Of two failures the
    // earlier code stays, so 5 then 7 gives 5.
    const Case cases[] = {
        {{}, sent},
        {{sent, gone}, sent},
        {{gone, gone}, gone},
        {{gone}, gone},
        {{failed(5), denied}, denied},
        {{sent, failed(5), failed(7)}, failed(5)},
        {{gone, failed(7)}, failed(7)},
        {{sent, sent}, sent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessActions::combine(c.results), c.expected) << toString(c.expected);
    }
}

TEST(SignalResultTest, EqualityComparesTheFailureCodeAndTextsNameTheCase) {
    EXPECT_EQ(SignalResult::failed(5), SignalResult::failed(5));
    EXPECT_NE(SignalResult::failed(5), SignalResult::failed(7));
    EXPECT_NE(SignalResult::sent(), SignalResult::alreadyGone());
    EXPECT_EQ(toString(SignalResult::failed(22)), "failed(22)");
    EXPECT_EQ(toString(SignalResult::notAllowed()), "notAllowed");
}

TEST(ProcessActionsCanAct, OnlyOnTheUsersOwnProcesses) {
    Entity entity = entityWith({1}, std::nullopt);
    EXPECT_TRUE(ProcessActions::canAct(entity));
    entity.ownedByCurrentUser = false;
    EXPECT_FALSE(ProcessActions::canAct(entity));
    const ProcessSample member = sample(rawProcess(1, "/bin/x", 0, 0, "x", 501));
    EXPECT_TRUE(ProcessActions::canAct(member, 501));
    // Uid 0 gets no exception: the owner has to match exactly.
    EXPECT_FALSE(ProcessActions::canAct(member, 0));
}

}  // namespace
}  // namespace yipp
