// Keys stored before apps were known by their desktop entries, next to the new app keys.
#include <gtest/gtest.h>

#include "core/settings/settings_store.hpp"
#include "tests/fakes/in_memory_defaults_store.hpp"

namespace yipp {
namespace {

using Data = InMemoryDefaultsStore::Data;

// The old snooze stored below ends at 800000100, 100 seconds after this, and the new one 60
// seconds after, so both still lie ahead when either store loads.
constexpr Date now{800'000'000};

TEST(StoredKeys, OldProcessKeysKeepLoadingAndSurviveWritesOfNewAppKeys) {
    const std::string oldPath = "/snap/firefox/6626/usr/lib/firefox/firefox";
    const std::string oldJSON = R"({"process":{"path":")" + oldPath + R"("}})";
    auto defaults = std::make_shared<InMemoryDefaultsStore>();
    defaults->setData("ignoreList", "[" + oldJSON + "]");
    // Snoozes and bowls are flat arrays in which each key is followed by its value, while the
    // ignore list holds keys alone.
    defaults->setData("snoozes", "[" + oldJSON + ",800000100]");
    defaults->setData("bowls", "[" + oldJSON + ",\"huge\"]");
    const EntityKey old = EntityKey::process(oldPath);
    const EntityKey app = EntityKey::app("firefox_firefox.desktop");
    {
        SettingsStore store(defaults, now);
        EXPECT_TRUE(store.ignoreList().contains(old));
        EXPECT_TRUE(store.snoozes().contains(old));
        EXPECT_TRUE(store.bowls().contains(old));
        store.alwaysIgnore(app);
        store.snooze(app, now.adding(60));
        store.setBowl(Bowl::bottomless, app);
    }
    // Loads from the same defaults once the first store is gone, so it finds only what was written
    // back to them.
    const SettingsStore reloaded(defaults, now);
    for (const EntityKey& key : {old, app}) {
        SCOPED_TRACE(key.payload());
        EXPECT_TRUE(reloaded.ignoreList().contains(key));
        EXPECT_TRUE(reloaded.snoozes().contains(key));
        EXPECT_TRUE(reloaded.bowls().contains(key));
    }
    EXPECT_EQ(reloaded.bowls().at(old), Bowl::huge);
    EXPECT_EQ(reloaded.bowls().at(app), Bowl::bottomless);
    const auto ignored = defaults->value("ignoreList");
    // Stops the test here if nothing or another type is stored, as the lines below dereference and
    // unpack the value.
    ASSERT_TRUE(ignored && std::holds_alternative<Data>(*ignored));
    // Searches the raw bytes because the reloaded checks would also pass if the old key had been
    // rewritten in another form that still loads.
    EXPECT_NE(std::get<Data>(*ignored).bytes.find(oldJSON), std::string::npos)
        << "the old key is written back in its own form";
    EXPECT_NE(
        std::get<Data>(*ignored).bytes.find(R"({"app":{"bundleID":"firefox_firefox.desktop"}})"),
        std::string::npos);
}

}  // namespace
}  // namespace yipp
