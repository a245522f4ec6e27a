/*
 * Tests the decisions that come before a pause or a yield: which method a cgroup layout allows,
 * whether a group of members must be refused, and in which order processes are stopped. The
 * functions work on plain values, so the tests need only made-up records and no fakes, files or
 * signals.
 */
#include "core/pausing/pause_plan.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::rawProcess;

// An empty pause means the layout offers no way to freeze. Yielding has no such case, because
// niceness is the fallback.
struct MethodCase {
    UnitLayout layout;
    std::optional<PauseMethod> pause;
    YieldMethod yield;
};

TEST(PausePlan, ChoosesTheMethodEachLayoutOffers) {
    // The flags stand for user manager, unified freeze, v1 freezer and unified weights, in that
    // order. Pausing and yielding are decided apart: with only the second flag set, a unit is
    // frozen through v2 but yields by niceness.
    const std::vector<MethodCase> cases{
        // The user manager keeps the desktop's bookkeeping right, so it comes first.
        {{true, true, true, true}, PauseMethod::userManager, YieldMethod::userManager},
        {{true, false, false, false}, PauseMethod::userManager, YieldMethod::userManager},
        {{false, true, true, true}, PauseMethod::unifiedFreeze, YieldMethod::unifiedWeights},
        {{false, true, false, false}, PauseMethod::unifiedFreeze, YieldMethod::niceIdle},
        {{false, false, true, false}, PauseMethod::v1Freezer, YieldMethod::niceIdle},
        {{false, false, false, true}, std::nullopt, YieldMethod::unifiedWeights},
        {{false, false, false, false}, std::nullopt, YieldMethod::niceIdle},
    };
    for (const MethodCase& c : cases) {
        EXPECT_EQ(choosePauseMethod(c.layout), c.pause);
        EXPECT_EQ(chooseYieldMethod(c.layout), c.yield);
    }
}

TEST(PausePlan, MethodNamesRoundTrip) {
    for (const auto method :
         {PauseMethod::userManager, PauseMethod::unifiedFreeze, PauseMethod::v1Freezer}) {
        EXPECT_EQ(pauseMethodNamed(toString(method)), method);
    }
    // An unknown name gives no method instead of some default, so a unit is not thawed by the
    // wrong means.
    EXPECT_EQ(pauseMethodNamed("thaw everything"), std::nullopt);
}

constexpr uint32_t me = 1000;
const std::string appUnit =
    "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-7.scope";
const std::string sessionUnit =
    "/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.Shell@x11.service";

// The defaults, no unit and the user's own uid, describe a harmless process, so a case spells out
// only what matters to it.
PlacedProcess member(int32_t pid, std::string name, UnitPlace place = {}, uint32_t uid = me) {
    return PlacedProcess{rawProcess(pid, "/usr/bin/" + name, 0, 0, name, uid), std::move(place)};
}

struct RefusalCase {
    const char* what;
    PlacedProcess member;
    std::optional<PauseRefusal> refusal;
};

TEST(PausePlan, RefusesWhatHoldsTheDesktopTogether) {
    // 50 is the program itself, 60 the tray host, 70 and 71 the processes it was started from.
    const DesktopGuard guard{50, 60, {70, 71}, me};
    // The shell and pipewire share one session unit but get different reasons: a known process
    // name is judged before the unit it sits in.
    const std::vector<RefusalCase> cases{
        {"an ordinary app", member(200, "firefox", {appUnit, true}), std::nullopt},
        {"a command in a terminal", member(201, "make"), std::nullopt},
        {"the dog", member(50, "yippYippCPU", {appUnit, true}), PauseRefusal::itself},
        {"the tray host", member(60, "trayer"), PauseRefusal::trayHost},
        {"the shell", member(202, "gnome-shell", {sessionUnit, false}), PauseRefusal::desktopShell},
        {"the compositor", member(203, "kwin_wayland"), PauseRefusal::desktopShell},
        {"the X server", member(204, "Xorg"), PauseRefusal::displayServer},
        {"XWayland", member(205, "Xwayland"), PauseRefusal::displayServer},
        {"a session service", member(206, "pipewire", {sessionUnit, false}),
         PauseRefusal::sessionService},
        {"another user's", member(207, "sshd", {}, 0), PauseRefusal::otherUser},
        {"the terminal the dog came from", member(71, "bash"), PauseRefusal::startedFrom},
    };
    for (const RefusalCase& c : cases) {
        // A harmless member goes first, so the check has to look past it and let one bad member
        // refuse the whole group.
        EXPECT_EQ(refusalFor({member(300, "renderer", {appUnit, true}), c.member}, guard),
                  c.refusal)
            << c.what;
    }
}

TEST(PausePlan, TheFirstReasonWinsWhenMembersGiveSeveral) {
    const DesktopGuard guard{50, std::nullopt, {}, me};
    // Xorg comes first and has two reasons of its own, display server and other user. The program
    // itself still wins, so the rank of the reasons decides and not the order of the members.
    EXPECT_EQ(refusalFor({member(204, "Xorg", {}, 0), member(50, "yippYippCPU")}, guard),
              PauseRefusal::itself);
}

TEST(PausePlan, OrdersParentsBeforeTheirChildren) {
    auto process = [](int32_t pid, int32_t ppid) {
        RawProcess raw = rawProcess(pid, std::nullopt);
        raw.ppid = ppid;
        return raw;
    };
    // 30 is a child of 20, which is a child of 10; 40 stands alone; 50 and 51 claim each other.
    const auto order = parentsFirst({process(30, 20), process(40, 1), process(20, 10),
                                     process(10, 1), process(50, 51), process(51, 50)});
    std::vector<int32_t> pids;
    for (const ProcessIdentity& identity : order) pids.push_back(identity.pid);
    const auto at = [&](int32_t pid) { return std::find(pids.begin(), pids.end(), pid); };
    // The loop of 50 and 51 must neither hang the sort nor lose a process: all six come back.
    // Order is checked only along the chain 10, 20, 30.
    ASSERT_EQ(pids.size(), 6u);
    EXPECT_LT(at(10), at(20));
    EXPECT_LT(at(20), at(30));
}

}  // namespace
}  // namespace yipp
