/*
 * Joins the recorder to the writer through a callback that reads the days to keep and the time
 * afresh at each handover.
 */
#include "app/coordination/history_keeping.hpp"

#include <QPointer>

namespace yipp {

HistoryKeeping::HistoryKeeping(std::optional<std::filesystem::path> file,
                               std::shared_ptr<SettingsStore> settings, Clock& clock,
                               Timers& timers, Logger log)
    : writer_(std::make_unique<HistoryWriter>(std::move(file), clock, timers, std::move(log))) {
    HistoryWriter* writer = writer_.get();
    // Read before `settings` is moved into the callback below.
    const double minute = settings->historyMinute();
    recorder_ = std::make_shared<HistoryRecorder>(
        [weak = QPointer(writer), settings = std::move(settings), &clock](
            std::optional<HistoryMinute> finished, std::vector<HistoryEvent> events) {
            // The recorder is shared and may outlive the writer; whatever it hands over then is
            // dropped.
            if (weak) {
                weak->write(std::move(finished), std::move(events), settings->historyKeepDays(),
                            clock.now());
            }
        },
        minute);
}

// The flush must come first, so that the last minute is among the writes waited for.
void HistoryKeeping::finish() {
    recorder_->flush();
    writer_->waitForWrites();
}

}  // namespace yipp
