#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/popover/row_model.hpp"
#include "app/widgets/elided_label.hpp"

namespace yipp {

// The lines under an app's row about pausing it: "Paused until 14:05" with a "Resume" button,
// "Letting others go first", and what a pause that did not go through said. Hidden when there
// is nothing to tell.
class PauseStatus : public QWidget {
public:
    explicit PauseStatus(QWidget* parent = nullptr);

    // Redraws for one app; `resume` runs when the button is pressed.
    void present(const RowPause& pause, const std::function<std::string(Date)>& shortTime);
    std::function<void()> resume;

    QString pausedText() const { return paused_->isHidden() ? QString() : paused_->text(); }
    QString yieldText() const { return yield_->isHidden() ? QString() : yield_->text(); }
    QString noteText() const { return note_->isHidden() ? QString() : note_->text(); }
    QPushButton& resumeButton() const { return *resumeButton_; }

private:
    ElidedLabel* paused_;
    QPushButton* resumeButton_;
    ElidedLabel* yield_;
    ElidedLabel* note_;
};

}  // namespace yipp
