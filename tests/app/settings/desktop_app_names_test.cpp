/*
 * Checks how exceptions get their labels when names come from installed desktop entries. A fake
 * provider holds one entry, desktopAppNames wraps it as a lookup, and the label function is run
 * over keys that do and don't match.
 */
#include "app/settings/desktop_app_names.hpp"

#include <gtest/gtest.h>

#include "app/settings/exception_settings.hpp"
#include "tests/fakes/fake_app_info_provider.hpp"

namespace yipp {
namespace {

TEST(DesktopAppNames, ExceptionsNameDesktopAppsByTheirEntry) {
    auto info = std::make_shared<testing::FakeAppInfoProvider>();
    info->desktopApps["org.gnome.Terminal"] =
        DesktopAppInfo{"org.gnome.Terminal.desktop", "Terminal",
                       "/usr/share/applications/org.gnome.Terminal.desktop", std::nullopt};
    const AppNameLookup names = desktopAppNames(info);
    const std::pair<EntityKey, std::string> cases[] = {
        {EntityKey::app("org.gnome.Terminal.desktop"), "Terminal"},
        {EntityKey::app("org.example.Gone.desktop"), "org.example.Gone.desktop"},
        {EntityKey::app(".desktop"), ".desktop"},
        {EntityKey::app("/opt/Odd.app"), "/opt/Odd.app"},
        {EntityKey::process("/usr/bin/tool"), "tool"},
    };
    for (const auto& [key, label] : cases) {
        SCOPED_TRACE(key.payload());
        EXPECT_EQ(ExceptionSettings::label(key, names), label);
    }
    // The Terminal and Gone keys cause the two calls. The bare ".desktop", the path ending in
    // ".app" and the process key get their labels without asking the provider.
    EXPECT_EQ(info->desktopCalls, 2) << "only desktop-file ids are looked up";
}

}  // namespace
}  // namespace yipp
