/*
 * Checks that SettingsNotifier turns changes in the store into Qt signals, and that destroying it
 * ends its subscription while the store lives on.
 */
#include "app/coordination/settings_notifier.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/in_memory_defaults_store.hpp"

namespace yipp {
namespace {

TEST(SettingsNotifier, ReemitsRealChangesAndLetsGoWhenDestroyed) {
    auto settings =
        std::make_shared<SettingsStore>(std::make_shared<InMemoryDefaultsStore>(), Date{});
    std::vector<SettingsField> fields;
    {
        SettingsNotifier notifier(settings);
        QObject::connect(&notifier, &SettingsNotifier::changed,
                         [&](SettingsField field) { fields.push_back(field); });
        settings->setSkinID("pixel");
        // The value is already "pixel", so this must add no second skinID to the list.
        settings->setSkinID("pixel");
        settings->setSoundMuted(true);
    }
    settings->setSoundMuted(false);  // no notifier any more: nothing is called
    EXPECT_EQ(fields,
              (std::vector<SettingsField>{SettingsField::skinID, SettingsField::soundMuted}));
}

}  // namespace
}  // namespace yipp
