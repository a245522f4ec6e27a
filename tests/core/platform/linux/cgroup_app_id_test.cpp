/*
 * Feeds sample texts of a process's cgroup file to the parsers and checks what they read from
 * them: the id of the desktop app, the cgroup that counts its CPU time, or whether the process is
 * the user's service manager. A line has the form number:controllers:path, where 0:: marks cgroup
 * v2 and name=systemd the v1 hierarchy that systemd keeps for itself. The last tests cover two
 * helpers, one for escaped unit names and one for Flatpak's info file.
 */
#include "core/platform/linux/cgroup_app_id.hpp"

#include <gtest/gtest.h>

namespace yipp::linux_apps {
namespace {

const std::string user = "/user.slice/user-1000.slice/user@1000.service";

// Shared by the tables for app ids and for CPU units. An empty expected value means the text names
// no app unit.
struct CgroupCase {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
};

TEST(CgroupAppID, FindsTheAppIDOfTheUserUnit) {
    // The id is what remains once the launcher's prefix and the random tail are cut off:
    // app-gnome-org.gnome.Nautilus-4242.scope gives org.gnome.Nautilus. A scope has its tail after
    // a dash, a service after an @ sign. A dash inside the id is written as \x2d, which keeps it
    // apart from the dashes between the parts.
    const std::string app = user + "/app.slice/";
    // Snap units give the snap's name and the app's name joined by an underscore, so
    // snap.firefox.firefox becomes firefox_firefox. Folders below the unit are ignored. The v2
    // line is asked first, and name=systemd counts only when v2 names no unit, as on a hybrid
    // system where it shows just a slash.
    const CgroupCase cases[] = {
        {"GNOME scope", "0::" + app + "app-gnome-org.gnome.Nautilus-4242.scope\n",
         "org.gnome.Nautilus"},
        {"escaped dash kept inside the id", "0::" + app + "app-gnome-firefox\\x2desr-77.scope\n",
         "firefox-esr"},
        {"KDE service", "0::" + app + "app-org.kde.konsole@0a1b2c3d.service\n", "org.kde.konsole"},
        {"KDE scope", "0::" + app + "app-org.kde.dolphin-0a1b2c3d.scope\n", "org.kde.dolphin"},
        {"service without random part", "0::" + app + "app-gnome-org.example.Tool.service\n",
         "org.example.Tool"},
        {"Flatpak", "0::" + app + "app-flatpak-org.mozilla.firefox-123456.scope\n",
         "org.mozilla.firefox"},
        {"autostart", "0::" + app + "app-org.example.Sync@autostart.service\n", "org.example.Sync"},
        {"D-Bus activated (dbus-broker)",
         "0::" + app +
             "app-dbus\\x2d:1.2\\x2dorg.gnome.Calculator.slice/"
             "dbus-:1.2-org.gnome.Calculator@0.service\n",
         "org.gnome.Calculator"},
        {"snap", "0::" + app + "snap.firefox.firefox-2f8b5c7e-1a2b-4c3d-9e8f-0123456789ab.scope\n",
         "firefox_firefox"},
        {"snap with an escaped dash",
         "0::" + app +
             "snap.code\\x2dinsiders.code\\x2dinsiders-2f8b5c7e-1a2b-4c3d-9e8f-0123456789ab."
             "scope\n",
         "code-insiders_code-insiders"},
        {"child cgroup below the unit",
         "0::" + app + "app-flatpak-org.gimp.GIMP-99.scope/instance/leaf\n", "org.gimp.GIMP"},
        {"service in the app's own slice",
         "0::" + app + "app-org.gnome.Terminal.slice/gnome-terminal-server.service\n",
         "org.gnome.Terminal"},
        {"hybrid: v2 shows / so name=systemd counts",
         "12:pids:/\n1:name=systemd:" + app + "app-gnome-gedit-5.scope\n0::/\n", "gedit"},
        {"v1 only", "3:cpu,cpuacct:/\n1:name=systemd:" + app + "app-gnome-gedit-5.scope\n",
         "gedit"},
        {"v2 wins over name=systemd",
         "1:name=systemd:" + app + "app-gnome-old-1.scope\n0::" + app + "app-gnome-new-2.scope\n",
         "new"},
        {"no trailing newline", "0::" + app + "app-gnome-gedit-5.scope", "gedit"},
    };
    for (const CgroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appIDFromCgroup(c.text), c.expected);
    }
}

TEST(CgroupAppID, FindsNoAppWhereTheDesktopLaunchedNone) {
    const std::string app = user + "/app.slice/";
    // Several cases are one step away from a match. A vte-spawn scope lies in the terminal's own
    // slice but holds what runs in a tab, so it must not pass for the terminal, though
    // gnome-terminal-server.service in that slice does. A snap hook has the word hook where the
    // app's name would be. A slice alone is no unit, and malformed or empty text gives no app
    // instead of an error.
    const CgroupCase cases[] = {
        {"terminal tab", "0::" + app + "app-org.gnome.Terminal.slice/vte-spawn-0a1b-2c3d.scope\n",
         std::nullopt},
        {"older terminal tab", "0::" + app + "gnome-terminal-server-1234.scope\n", std::nullopt},
        {"login session", "0::/user.slice/user-1000.slice/session-3.scope\n", std::nullopt},
        {"plain user service", "0::" + user + "/session.slice/pipewire.service\n", std::nullopt},
        {"user manager's init", "0::" + user + "/init.scope\n", std::nullopt},
        {"snap hook",
         "0::" + app + "snap.firefox.hook.configure-2f8b5c7e-1a2b-4c3d-9e8f-0123456789ab.scope\n",
         std::nullopt},
        {"snap scope without uuid", "0::" + app + "snap.firefox.firefox.scope\n", std::nullopt},
        {"root only", "0::/\n", std::nullopt},
        {"empty file", "", std::nullopt},
        {"system service", "0::/system.slice/cron.service\n", std::nullopt},
        {"only slices", "0::" + app + "app-gnome.slice\n", std::nullopt},
        {"dbus daemon itself", "0::" + user + "/session.slice/dbus-broker.service\n", std::nullopt},
        {"scope without random part", "0::" + app + "app.scope\n", std::nullopt},
        {"garbage", "nonsense\n::\n", std::nullopt},
    };
    for (const CgroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appIDFromCgroup(c.text), c.expected);
    }
}

// The result carries its hierarchy in front of the path, 0:: or cpuacct:, because the same path
// can exist in both and the counter has to be read from the right one.
TEST(CgroupCpuUnit, NamesTheAppUnitsCgroupWhereItsCpuIsCounted) {
    const std::string app = user + "/app.slice/";
    const std::string scope = app + "app-gnome-org.gnome.Nautilus-4242.scope";
    // The v2 path is taken if it names the unit, otherwise the cpuacct one; name=systemd has no
    // CPU counter and so gives nothing. Controllers are compared as whole names within the comma
    // list: cpu,cpuacct matches, cpuset does not. A path that goes on below the unit is cut back
    // to it, so processes in child cgroups share one counter.
    const CgroupCase cases[] = {
        {"v2 scope", "0::" + scope + "\n", "0::" + scope},
        {"child cgroup below the unit counts as the unit", "0::" + scope + "/instance/leaf\n",
         "0::" + scope},
        {"service in the app's own slice, not the slice",
         "0::" + app + "app-org.gnome.Terminal.slice/gnome-terminal-server.service\n",
         "0::" + app + "app-org.gnome.Terminal.slice/gnome-terminal-server.service"},
        {"hybrid with the unit in the v2 hierarchy",
         "2:cpu,cpuacct:/\n1:name=systemd:" + scope + "\n0::" + scope + "\n", "0::" + scope},
        {"hybrid where only cpuacct holds the unit",
         "4:cpu,cpuacct:" + scope + "\n1:name=systemd:" + scope + "\n0::/\n", "cpuacct:" + scope},
        {"cpuacct on a hierarchy of its own", "2:cpuacct:" + scope + "\n0::/\n",
         "cpuacct:" + scope},
        {"only name=systemd holds the unit: no counter", "1:name=systemd:" + scope + "\n0::/\n",
         std::nullopt},
        {"terminal tab", "0::" + app + "vte-spawn-0a1b2c3d-1111-2222-3333-444455556666.scope\n",
         std::nullopt},
        {"plain user service", "0::" + user + "/session.slice/pipewire.service\n", std::nullopt},
        {"cpuset is not cpuacct", "3:cpuset:" + scope + "\n0::/\n", std::nullopt},
        {"garbage", "nonsense\n0:\n", std::nullopt},
    };
    for (const CgroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cpuUnitFromCgroup(c.text), c.expected);
    }
}

// The manager is in init.scope directly below the user's service. The same name at the root, or
// one level deeper in app.slice, must not match.
TEST(CgroupCpuUnit, TellsTheUsersServiceManager) {
    const struct {
        std::string text;
        bool expected;
    } cases[] = {
        {"0::" + user + "/init.scope\n", true},
        {"1:name=systemd:" + user + "/init.scope\n0::/\n", true},
        {"0::/init.scope\n", false},  // the system's own
        {"0::" + user + "/app.slice/init.scope\n", false},
        {"0::" + user + "/app.slice/app-gnome-x-1.scope\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // These cases have no name, so the text itself marks a failure.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isServiceManagerCgroup(c.text), c.expected);
    }
}

TEST(CgroupAppID, UnescapesUnitNames) {
    // Both cases of hex digits are accepted: 2d becomes a dash and 2F a slash.
    EXPECT_EQ(unescapeUnitName("a\\x2db\\x2Fc"), "a-b/c");
    // An escape with too few digits, or with letters that are not hex, stays as it is, so odd
    // names lose nothing.
    EXPECT_EQ(unescapeUnitName("broken\\x2"), "broken\\x2");
    EXPECT_EQ(unescapeUnitName("\\xzz"), "\\xzz");
}

TEST(CgroupAppID, ReadsTheFlatpakSandboxsAppName) {
    // Only the name under Application counts; the later one under Instance must not replace it.
    EXPECT_EQ(appIDFromFlatpakInfo("[Application]\nname=org.gimp.GIMP\nruntime=x\n"
                                   "[Instance]\nname=other\n"),
              "org.gimp.GIMP");
    EXPECT_EQ(appIDFromFlatpakInfo("[Runtime]\nname=org.gnome.Platform\n"), std::nullopt);
    // An empty value counts as no name, so an app never gets an empty id.
    EXPECT_EQ(appIDFromFlatpakInfo("[Application]\nname=\n"), std::nullopt);
    EXPECT_EQ(appIDFromFlatpakInfo(""), std::nullopt);
}

}  // namespace
}  // namespace yipp::linux_apps
