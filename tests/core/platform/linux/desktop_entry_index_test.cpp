/*
 * Checks how an application ID leads to a desktop entry, and which folders and locales that search
 * uses. The fixture writes a small tree of .desktop files, which the tests query through
 * DesktopEntryIndex and then through LinuxAppInfoProvider, which keeps its answers. The
 * environment test passes a map in place of real variables, and the parsing tests work on plain
 * strings.
 */
#include "core/platform/linux/desktop_entry_index.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/platform/linux/linux_app_info_provider.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

using linux_apps::DesktopEntry;
using testing::FixtureTree;

// The body sits between a leading comment and a later group with its own Name, so a parser that
// read on past [Desktop Entry] could report New instead of the expected name.
std::string entry(const std::string& body) {
    return "# comment\n[Desktop Entry]\nType=Application\n" + body +
           "\n[Desktop Action new]\nName=New\n";
}

// User data, system data and a Flatpak export, as on a desktop.
class DesktopEntryFixture : public ::testing::Test {
protected:
    FixtureTree tree;

    void SetUp() override {
        tree.write("system/applications/org.example.Busy.desktop",
                   entry("Name=Busy\nName[de]=Fleißig\nName[de_AT]=Fleissig Wien\nIcon=busy\n"
                         "Exec=env LANG=C /usr/bin/busy --fast %U\nCategories=Utility;"));
        // The same ID exists in the system and user folders. The user file holds only Hidden=true,
        // and that must end the search instead of letting it fall through to the system file.
        tree.write("system/applications/org.example.Gone.desktop", entry("Name=Gone\nExec=gone"));
        tree.write("user/applications/org.example.Gone.desktop", "[Desktop Entry]\nHidden=true\n");
        // TryExec and Exec name different programs: the expected executable is nested, the base
        // name of TryExec, not nested-launcher. The subfolder becomes part of the ID, as
        // kde-org.example.Nested.
        tree.write("system/applications/kde/org.example.Nested.desktop",
                   entry("Name=Nested\nIcon=/opt/nested/icon.png\nTryExec=/opt/nested/bin/nested\n"
                         "Exec=nested-launcher"));
        tree.write("system/applications/org.example.Term.desktop",
                   entry("Name=Term\nExec=\"/opt/my term/term\" -e\n"
                         "Categories=System;TerminalEmulator;"));
        tree.write("system/applications/org.example.Link.desktop",
                   "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
        tree.write("flatpak/applications/org.gimp.GIMP.desktop",
                   entry("Name=GNU Image Manipulation Program\nIcon=org.gimp.GIMP\n"
                         "Exec=/usr/bin/flatpak run --branch=stable org.gimp.GIMP @@u %U @@"));
    }

    // Folder order is precedence: the user folder comes first so that its files can hide system
    // ones with the same ID.
    DesktopEntryIndex index(std::vector<std::string> locales = {}) {
        return DesktopEntryIndex(
            {tree.path() + "/user/applications", tree.path() + "/system/applications",
             tree.path() + "/flatpak/applications"},
            std::move(locales));
    }
};

// An empty displayName means that no entry may be found. An empty relativePath merely skips the
// path check, while an empty icon or executable is still compared, so Term, which has no Icon
// line, must report no icon.
TEST_F(DesktopEntryFixture, FindsEntriesByAppID) {
    struct Case {
        const char* name;
        std::vector<std::string> locales;
        const char* appID;
        std::optional<std::string> displayName;
        std::optional<std::string> relativePath;
        std::optional<std::string> icon;
        std::optional<std::string> executable;
    };
    // Locales are tried in the order given: de_AT before de picks Name[de_AT], de_DE has no name
    // of its own so Name[de] is used, and fr_FR and fr match nothing, which leaves the plain Name.
    const Case cases[] = {
        {"plain name",
         {},
         "org.example.Busy",
         "Busy",
         "system/applications/org.example.Busy.desktop",
         "busy",
         "busy"},
        {"language", {"de_DE", "de"}, "org.example.Busy", "Fleißig", std::nullopt, "busy", "busy"},
        {"country before language",
         {"de_AT", "de"},
         "org.example.Busy",
         "Fleissig Wien",
         std::nullopt,
         "busy",
         "busy"},
        {"unknown language",
         {"fr_FR", "fr"},
         "org.example.Busy",
         "Busy",
         std::nullopt,
         "busy",
         "busy"},
        {"user Hidden=true hides the system entry",
         {},
         "org.example.Gone",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"subfolder",
         {},
         "kde-org.example.Nested",
         "Nested",
         "system/applications/kde/org.example.Nested.desktop",
         "/opt/nested/icon.png",
         "nested"},
        {"quoted program", {}, "org.example.Term", "Term", std::nullopt, std::nullopt, "term"},
        {"Flatpak export",
         {},
         "org.gimp.GIMP",
         "GNU Image Manipulation Program",
         "flatpak/applications/org.gimp.GIMP.desktop",
         "org.gimp.GIMP",
         "flatpak"},
        {"not an application",
         {},
         "org.example.Link",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"no entry", {}, "xdg-open", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no escaping the folders",
         {},
         "../system/applications/org.example.Busy",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = index(c.locales).find(c.appID);
        // Presence is settled first: a mismatch ends the test here, before displayName is
        // dereferenced below.
        ASSERT_EQ(found.has_value(), c.displayName.has_value());
        if (!found) continue;
        EXPECT_EQ(found->desktopFileID, std::string(c.appID) + ".desktop");
        EXPECT_EQ(found->entry.name, *c.displayName);
        if (c.relativePath) {
            EXPECT_EQ(found->path, tree.path() + "/" + *c.relativePath);
        }
        EXPECT_EQ(found->entry.icon, c.icon);
        EXPECT_EQ(found->entry.executableName, c.executable);
        EXPECT_FALSE(found->entry.hidden);
    }
    EXPECT_TRUE(index().find("org.example.Term")->entry.terminalEmulator);
    EXPECT_FALSE(index().find("org.example.Busy")->entry.terminalEmulator);
}

TEST_F(DesktopEntryFixture, ProviderReadsEachAppIDOnce) {
    LinuxAppInfoProvider provider(index());
    const DesktopAppInfo busy{"org.example.Busy.desktop", "Busy",
                              tree.path() + "/system/applications/org.example.Busy.desktop",
                              std::string("busy")};
    // These first lookups give the provider one hit and one miss to keep, so they must run before
    // the files change.
    EXPECT_EQ(provider.desktopApp("org.example.Busy"), busy);
    EXPECT_EQ(provider.desktopApp("xdg-open"), std::nullopt);

    // Later changes to the files are not seen: answers, negative ones too, are kept.
    tree.write("system/applications/org.example.Busy.desktop", entry("Name=Renamed"));
    tree.write("system/applications/xdg-open.desktop", entry("Name=Opener"));
    EXPECT_EQ(provider.desktopApp("org.example.Busy"), busy);
    EXPECT_EQ(provider.desktopApp("xdg-open"), std::nullopt);
    EXPECT_EQ(provider.app("/opt/Odd.app"), std::nullopt);
}

TEST(DesktopEntryIndexEnvironment, FoldersAndLocaleComeFromTheXdgVariables) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        std::vector<std::string> folders;
        std::vector<std::string> locales;
    };
    const std::vector<std::string> exports = {"/var/lib/flatpak/exports/share/applications",
                                              "/var/lib/snapd/desktop/applications"};
    // Takes its list by value, so it can append the exports at the end and return the result.
    const auto with = [&exports](std::vector<std::string> folders) {
        folders.insert(folders.end(), exports.begin(), exports.end());
        return folders;
    };
    // The second case spells out its folders instead of using with(): the snapd folder is already
    // in XDG_DATA_DIRS, so it keeps its early place and is not repeated at the end. From
    // de_AT.UTF-8@euro the codeset is dropped, then the locales run from most to least specific:
    // country with modifier, country, language with modifier, language. In the third case LC_ALL
    // alone decides, giving fr_FR and fr.
    const Case cases[] = {
        {"defaults",
         {{"HOME", "/home/u"}},
         with({"/home/u/.local/share/applications", "/usr/local/share/applications",
               "/usr/share/applications",
               "/home/u/.local/share/flatpak/exports/share/applications"}),
         {}},
        {"set, with exports already listed and a relative entry dropped",
         {{"XDG_DATA_HOME", "/d"},
          {"XDG_DATA_DIRS", "/var/lib/snapd/desktop:rel:/usr/share"},
          {"LANG", "de_AT.UTF-8@euro"}},
         {"/d/applications", "/var/lib/snapd/desktop/applications", "/usr/share/applications",
          "/d/flatpak/exports/share/applications", "/var/lib/flatpak/exports/share/applications"},
         {"de_AT@euro", "de_AT", "de@euro", "de"}},
        {"LC_MESSAGES before LANG, LC_ALL before both",
         {{"HOME", "/h"}, {"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "C"}, {"LANG", "de_DE"}},
         with({"/h/.local/share/applications", "/usr/local/share/applications",
               "/usr/share/applications", "/h/.local/share/flatpak/exports/share/applications"}),
         {"fr_FR", "fr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name missing from the map yields nullopt, which stands for an unset variable and
        // brings in the default folders.
        const auto index = DesktopEntryIndex::fromEnvironment(
            [&c](const char* name) -> std::optional<std::string> {
                const auto found = c.variables.find(name);
                if (found == c.variables.end()) return std::nullopt;
                return found->second;
            });
        EXPECT_EQ(index.applicationFolders(), c.folders);
        EXPECT_EQ(index.locales(), c.locales);
    }
}

TEST(DesktopEntryParsing, ExecLinesNameTheirProgram) {
    // A leading env, with or without a path, and the assignments after it are skipped, then the
    // folder part of the next word is cut: env A=1 B=2 /opt/x/run %f gives run. With no word left,
    // as in env A=1, there is no name.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/usr/bin/gedit %U", "gedit"},
        {"gnome-terminal", "gnome-terminal"},
        {"\"/opt/My App/app\" --x", "app"},
        {"env A=1 B=2 /opt/x/run %f", "run"},
        {"/usr/bin/env FOO=bar tool", "tool"},
        {"", std::nullopt},
        {"env A=1", std::nullopt},
    };
    for (const auto& [exec, expected] : cases) {
        SCOPED_TRACE(exec);
        EXPECT_EQ(linux_apps::executableNameInExec(exec), expected);
    }
}

TEST(DesktopEntryParsing, NameValuesAreUnescapedAndRequired) {
    const auto parsed =
        linux_apps::parseDesktopEntry("[Desktop Entry]\nName=A\\sB\\\\C\nExec=a\n", {});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "A B\\C");
    // Nothing is returned when the group lacks a Name, when Name stands outside [Desktop Entry],
    // or when the text is empty.
    EXPECT_EQ(linux_apps::parseDesktopEntry("[Desktop Entry]\nExec=a\n", {}), std::nullopt);
    EXPECT_EQ(linux_apps::parseDesktopEntry("Name=A\n", {}), std::nullopt);
    EXPECT_EQ(linux_apps::parseDesktopEntry("", {}), std::nullopt);
}

}  // namespace
}  // namespace yipp
