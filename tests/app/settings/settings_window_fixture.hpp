#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/settings/settings_services.hpp"
#include "tests/fakes/in_memory_defaults_store.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp::testing {

// The settings window's services over fakes: a store in memory, a manual clock, an Alt key the
// test holds, an autostart folder in a temporary config folder, and recorders for the
// confirmation prompt, the forget callback and opened URLs.
class SettingsWindowFixture : public ::testing::Test {
protected:
    static constexpr uint64_t sixteenGiB = 17179869184;  // bytes
    static constexpr Date start{800'000'000.0};

    SettingsWindowFixture()
        : settings(std::make_shared<SettingsStore>(defaults, start)),
          skins(SkinRegistry::followingApplication()) {}

    QString configFolder() const { return config.path() + "/config home"; }

    ProcessNameLookup processName = {};
    HistoryWriter* history = nullptr;

    SettingsServices services() {
        return SettingsServices{
            .settings = settings,
            .timers = clock,
            .skins = skins,
            .autostart = AutostartEntry(configFolder().toStdString(), "/opt/yipp dir/yippYippCPU"),
            .forgetUsual = [this] { ++forgetCalls; },
            .history = history,
            .physicalMemory = sixteenGiB,
            .altHeld = [this] { return altHeld; },
            .confirm =
                [this](QWidget*, const Confirmation& question, std::function<void(bool)> answer) {
                    questions.push_back(question);
                    pendingAnswer = std::move(answer);
                },
            .openUrl = [this](const QUrl& url) { openedUrls.push_back(url); },
            .appName = {},
            .processName = processName,
        };
    }

    // Lets the Alt-key monitors take their next reading.
    void poll() { clock.advance(0.1); }

    // Deletes the rows a rebuild took away.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    template <typename T>
    static T* child(const QWidget& parent, const char* name) {
        T* found = parent.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << "no child named " << name;
        return found;
    }

    QTemporaryDir config;
    ManualClock clock;
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<SkinRegistry> skins;
    bool altHeld = false;
    int forgetCalls = 0;
    std::vector<Confirmation> questions;
    std::function<void(bool)> pendingAnswer;
    std::vector<QUrl> openedUrls;
};

}  // namespace yipp::testing
