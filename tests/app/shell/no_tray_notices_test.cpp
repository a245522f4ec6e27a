/*
 * Checks when tray advice, stopped apps and alerts become desktop notifications, depending on
 * whether a tray has been reported missing or found. The tests call the notices object directly
 * and read what it sent from a fake notifier. Choosing an action on that notifier sends control
 * back through the notices object, whose signals the rig records as requests. Time passes only
 * when a test advances the manual clock.
 */
#include "app/shell/no_tray_notices.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_desktop_notifier.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

// The clock and notifier are declared before the notices object because it is constructed with
// them and has to be destroyed first.
struct NoticesRig {
    testing::ManualClock clock;
    testing::FakeDesktopNotifier notifier;
    NoTrayNotices notices{notifier, clock};
    std::vector<std::pair<QString, EntityKey>> requests;  // what the actions asked for

    NoticesRig() {
        // This signal names no app, so an empty key stands in and all three kinds of request fit
        // in one list.
        QObject::connect(&notices, &NoTrayNotices::openPanelRequested,
                         [this] { requests.emplace_back("open", EntityKey::app("")); });
        QObject::connect(&notices, &NoTrayNotices::snoozeRequested,
                         [this](const EntityKey& key) { requests.emplace_back("snooze", key); });
        QObject::connect(&notices, &NoTrayNotices::quitRequested,
                         [this](const EntityKey& key) { requests.emplace_back("quit", key); });
    }
};

// Builds a CPU breach that is over its limit. The reason keeps its default unless a test sets it.
Breach cpuBreach(const std::string& app, double percent) {
    Breach breach;
    breach.key = {EntityKey::app(app), Resource::cpu};
    breach.lastValue = percent;
    breach.isOver = true;
    return breach;
}

TEST(NoTrayNotices, TellsHowToGetATrayOnceAfterTheGrace) {
    NoticesRig rig;
    rig.notices.trayMissing();
    // Stops one second short of the grace, so the next single second proves the advice comes
    // exactly at its end.
    rig.clock.advance(NoTrayNotices::trayGrace - 1);
    EXPECT_TRUE(rig.notifier.sent.empty());
    rig.clock.advance(1);
    ASSERT_EQ(rig.notifier.sent.size(), 1u);
    EXPECT_EQ(rig.notifier.sent[0].tag, NoTrayNotices::trayTag);
    EXPECT_EQ(rig.notifier.sent[0].title, "yippYippCPU needs a tray");
    EXPECT_TRUE(rig.notifier.sent[0].body.contains("AppIndicator"));

    // A repeated report followed by three more graces adds nothing: the advice is given once.
    rig.notices.trayMissing();
    rig.clock.advance(NoTrayNotices::trayGrace * 3);
    EXPECT_EQ(rig.notifier.sent.size(), 1u);
}

TEST(NoTrayNotices, KillsBecomeNotificationsOnlyWithoutATray) {
    NoticesRig rig;
    const QString notice = "The system stopped Firefox at 14:02 to free memory (1.9 GB)";
    rig.notices.systemStopped(notice);
    // Until a tray is reported missing, the notices object behaves as if there is one.
    EXPECT_TRUE(rig.notifier.sent.empty()) << "the tray dog tells of it";

    rig.notices.trayMissing();
    // The clock has not moved since the tray went missing, so the grace delays only the advice and
    // not this notice.
    rig.notices.systemStopped(notice);
    ASSERT_EQ(rig.notifier.sent.size(), 1u);
    EXPECT_EQ(rig.notifier.sent[0].tag, NoTrayNotices::stoppedTag);
    EXPECT_EQ(rig.notifier.sent[0].body, notice);
    rig.notifier.choose(NoTrayNotices::stoppedTag, NoTrayNotices::openAction);
    ASSERT_EQ(rig.requests.size(), 1u);
    EXPECT_EQ(rig.requests[0].first, "open");
}

TEST(NoTrayNotices, ATrayWithinTheGraceSilencesTheAdvice) {
    NoticesRig rig;
    rig.notices.trayMissing();
    // The tray turns up halfway through the grace, and the clock then runs well past its end to
    // show that the pending advice was dropped.
    rig.clock.advance(NoTrayNotices::trayGrace / 2);
    rig.notices.trayFound();
    rig.clock.advance(NoTrayNotices::trayGrace * 3);
    EXPECT_TRUE(rig.notifier.sent.empty());
}

TEST(NoTrayNotices, AlertsWithoutATrayBecomeNotificationsWhoseActionsReachTheShell) {
    NoticesRig rig;
    rig.notices.trayMissing();
    rig.notices.alerted({{"Burner", cpuBreach("org.burner", 180)}});
    // Burner is still in its first alert, so only Other is new and the total is two notifications,
    // not three.
    rig.notices.alerted(
        {{"Burner", cpuBreach("org.burner", 180)}, {"Other", cpuBreach("org.other", 120)}});
    ASSERT_EQ(rig.notifier.sent.size(), 2u);
    // A reference into the sent list, so it is used only until more is sent. The tag needed after
    // that is copied out below.
    const DesktopNotification& burner = rig.notifier.sent[0];
    EXPECT_EQ(burner.title, "yippYippCPU is barking at Burner");
    EXPECT_EQ(burner.body, "Burner is using 180% CPU, over its limit.");
    ASSERT_EQ(burner.actions.size(), 3u);
    EXPECT_EQ(burner.actions[1], (NotificationAction{"snooze", "Snooze for 1 hour"}));
    EXPECT_EQ(burner.actions[2].label, "Quit Burner");

    const QString otherTag = rig.notifier.sent[1].tag;
    rig.notifier.choose(burner.tag, NoTrayNotices::snoozeAction);
    rig.notifier.choose(otherTag, NoTrayNotices::quitAction);
    // "default" is the action id that desktop notifications use for a click on the notification
    // itself, and it opens the panel.
    rig.notifier.choose(otherTag, "default");
    // A tag these notices did not send is ignored, so four choices give three requests.
    rig.notifier.choose("someone-else", NoTrayNotices::quitAction);
    using Request = std::pair<QString, EntityKey>;
    EXPECT_EQ(rig.requests, (std::vector<Request>{{"snooze", EntityKey::app("org.burner")},
                                                  {"quit", EntityKey::app("org.other")},
                                                  {"open", EntityKey::app("")}}));

    // Once calm and alerting again, the app is notified afresh, in place of the older one.
    const QString burnerTag = burner.tag;
    // Lists the apps still alerting. Burner is absent and so counts as calm, while Other stays
    // known; the next alert for both therefore adds one notification, bringing the total to three.
    rig.notices.alertingChanged({EntityKey::app("org.other")});
    rig.notices.alerted(
        {{"Burner", cpuBreach("org.burner", 250)}, {"Other", cpuBreach("org.other", 120)}});
    ASSERT_EQ(rig.notifier.sent.size(), 3u);
    EXPECT_EQ(rig.notifier.sent.back().tag, burnerTag);
}

TEST(NoTrayNotices, WithATrayAlertsStayInTheTray) {
    NoticesRig rig;
    // Raised before the tray is reported missing, and not sent afterwards when it is.
    rig.notices.alerted({{"Burner", cpuBreach("org.burner", 180)}});
    rig.notices.trayMissing();
    rig.notices.trayFound();
    rig.notices.alerted({{"Other", cpuBreach("org.other", 180)}});
    // Two graces pass to show that finding the tray also cancelled the advice.
    rig.clock.advance(NoTrayNotices::trayGrace * 2);
    EXPECT_TRUE(rig.notifier.sent.empty());
}

TEST(NoTrayNotices, WithATrayABarkIsNotifiedWhenAskedOrWhenNoSoundPlays) {
    struct Case {
        bool asked;
        bool silent;
        bool notified;
    };
    // Either setting is enough: a notification is expected when notices were asked for, when barks
    // are silent, or both.
    const Case cases[] = {
        {false, false, false},
        {true, false, true},
        {false, true, true},
        {true, true, true},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so no app is remembered as already notified.
        NoticesRig rig;
        rig.notices.setBarkNotices(c.asked);
        rig.notices.setBarksSilent(c.silent);
        rig.notices.alerted({{"Burner", cpuBreach("org.burner", 180)}});
        // The same app at a higher value is still the same bark, so the count must stay at one.
        rig.notices.alerted({{"Burner", cpuBreach("org.burner", 190)}});
        ASSERT_EQ(rig.notifier.sent.size(), c.notified ? 1u : 0u)
            << "asked " << c.asked << ", silent " << c.silent << "; once per bark";
        if (!c.notified) continue;
        const DesktopNotification& bark = rig.notifier.sent[0];
        EXPECT_EQ(bark.title, "yippYippCPU is barking at Burner");
        ASSERT_EQ(bark.actions.size(), 3u) << "the same actions as without a tray";
        rig.notifier.choose(bark.tag, NoTrayNotices::quitAction);
        ASSERT_EQ(rig.requests.size(), 1u);
        EXPECT_EQ(rig.requests[0].first, "quit");
    }
}

TEST(NoTrayNotices, BodiesNameTheAppTheAmountAndTheReason) {
    struct Case {
        Resource resource;
        BreachReason reason;
        double value;
        const char* body;
    };
    // The value's unit follows the resource: percent for CPU, bytes for memory, bytes per second
    // for disk. Memory counts in steps of 1024, so 3 × 1024³ reads 3 GB, while disk counts in
    // steps of 1000, so 180e6 reads 180 MB/s.
    const Case cases[] = {
        {Resource::cpu, BreachReason::strain, 150, "Burner is using 150% CPU, over its limit."},
        {Resource::cpu, BreachReason::runaway, 95,
         "Burner is stuck spinning one core: 95% CPU now."},
        {Resource::cpu, BreachReason::runaway, 100,
         "Burner is stuck spinning one core: 100% CPU now."},
        {Resource::memory, BreachReason::strain, 3.0 * 1024 * 1024 * 1024,
         "Burner is using 3 GB of memory, over its limit."},
        {Resource::disk, BreachReason::strain, 180e6,
         "Burner is using the disk at 180 MB/s, over its limit."},
    };
    for (const Case& c : cases) {
        // Starts from a CPU breach and then overwrites the resource and reason, which leaves the
        // value to be read in the new resource's unit.
        Breach breach = cpuBreach("org.burner", c.value);
        breach.key.resource = c.resource;
        breach.reason = c.reason;
        EXPECT_EQ(NoTrayNotices::alertBody("Burner", breach), c.body);
    }
}

}  // namespace
}  // namespace yipp
