#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/coordination/history_recorder.hpp"
#include "app/coordination/history_writer.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/time/clock.hpp"
#include "core/settings/settings_store.hpp"

namespace yipp {

// The history of days as the app keeps it: the recorder gathers minutes on the main thread and
// hands each to the writer's thread with the days the settings keep.
class HistoryKeeping {
public:
    // `file` none: there is nowhere to keep history. The writer logs its troubles to `log`.
    HistoryKeeping(std::optional<std::filesystem::path> file,
                   std::shared_ptr<SettingsStore> settings, Clock& clock, Timers& timers,
                   Logger log);

    HistoryWriter& writer() const { return *writer_; }
    const std::shared_ptr<HistoryRecorder>& recorder() const { return recorder_; }
    // Hands over the minute under way and waits until everything is written (at quit).
    void finish();

private:
    std::unique_ptr<HistoryWriter> writer_;
    std::shared_ptr<HistoryRecorder> recorder_;
};

}  // namespace yipp
