#include "app/desktop/qsettings_defaults_store.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/settings/settings_store.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

class QSettingsStoreTest : public ::testing::Test {
protected:
    testing::FixtureTree folder;
    QString path = QString::fromStdString(folder.path() + "/yippYippCPU.conf");
};

TEST_F(QSettingsStoreTest, ANewReaderGetsEveryTypeBack) {
    {
        QSettingsDefaultsStore writer(path);
        writer.setInteger("rowsShown", 7);
        writer.setNumber("pollInterval", 2.5);
        writer.setText("skinID", "pixel, pup");
        writer.setBoolean("soundMuted", true);
        writer.setData("limitsSetting", R"({"preset":{"_0":2}})");
        writer.setText("gone", "x");
        writer.remove("gone");
    }
    const QSettingsDefaultsStore reader(path);
    EXPECT_EQ(reader.integer("rowsShown"), 7);
    EXPECT_EQ(reader.number("rowsShown"), 7.0);
    EXPECT_EQ(reader.number("pollInterval"), 2.5);
    EXPECT_EQ(reader.integer("pollInterval"), std::nullopt);
    EXPECT_EQ(reader.text("skinID"), "pixel, pup");
    EXPECT_EQ(reader.boolean("soundMuted"), true);
    EXPECT_EQ(reader.data("limitsSetting"), R"({"preset":{"_0":2}})");
    EXPECT_EQ(reader.text("limitsSetting"), std::nullopt) << "bytes are not text";
    EXPECT_EQ(reader.data("skinID"), std::nullopt) << "text is not bytes";
    EXPECT_EQ(reader.text("gone"), std::nullopt);
}

TEST_F(QSettingsStoreTest, GarbageReadsAsAbsentAndTheStoreFallsBackToDefaults) {
    std::ofstream(path.toStdString())
        << "[General]\nrowsShown=lots\npollInterval=fast\nsoundMuted=maybe\n"
           "skinID=pixel\nlimitsSetting=not bytes\nsnoozes=@ByteArray([1,2,3])\n"
           "pausedUntil=@ByteArray(soon)\n";
    auto defaults = std::make_shared<QSettingsDefaultsStore>(path);
    EXPECT_EQ(defaults->integer("rowsShown"), std::nullopt);
    EXPECT_EQ(defaults->number("pollInterval"), std::nullopt);
    EXPECT_EQ(defaults->boolean("soundMuted"), std::nullopt);

    const SettingsStore settings(defaults, Date{});
    EXPECT_EQ(settings.rowsShown(), SettingsStore::defaultRowsShown);
    EXPECT_EQ(settings.pollInterval(), SettingsStore::defaultPollInterval);
    EXPECT_FALSE(settings.soundMuted());
    EXPECT_EQ(settings.skinID(), "pixel");
    EXPECT_EQ(settings.limitsSetting(), LimitsSetting());
    EXPECT_TRUE(settings.snoozes().empty());
    EXPECT_FALSE(settings.pausedUntil());
}

TEST_F(QSettingsStoreTest, HandWrittenNumbersAreConvertedExplicitly) {
    std::ofstream(path.toStdString())
        << "[General]\nrowsShown=4.0\npollInterval=10\nbig=1e300\nhalf=3.5\n";
    const QSettingsDefaultsStore store(path);
    EXPECT_EQ(store.integer("rowsShown"), 4);
    EXPECT_EQ(store.number("pollInterval"), 10.0);
    EXPECT_EQ(store.integer("big"), std::nullopt) << "does not fit";
    EXPECT_EQ(store.integer("half"), std::nullopt);
}

TEST_F(QSettingsStoreTest, AHandWrittenCustomLimitLoads) {
    std::ofstream(path.toStdString())
        << "[General]\nlimitsSetting=\"@ByteArray({\\\"custom\\\":{\\\"_0\\\":{\\\"cpu\\\":{"
           "\\\"threshold\\\":50,"
           "\\\"window\\\":10},\\\"memory\\\":{\\\"threshold\\\":0.15,\\\"window\\\":300},"
           "\\\"runawayWindow\\\":10}}})\"\n";
    const SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path), Date{});
    ASSERT_TRUE(settings.limitsSetting().customLimits());
    EXPECT_EQ(settings.limits().cpu, (Limit{50, 10}));
    EXPECT_EQ(settings.limits().runawayWindow, 10.0);
}

}  // namespace
}  // namespace yipp
