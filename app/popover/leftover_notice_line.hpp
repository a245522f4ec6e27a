#pragma once

#include "app/coordination/app_pauses.hpp"
#include "app/popover/stopped_views.hpp"

namespace yipp {

// The line above the list that says what the dog resumed at start, or could not, of what an
// earlier run had paused; it looks as the system's kill notice does and stays until dismissed.
class LeftoverNoticeLine : public StoppedNotice {
    Q_OBJECT

public:
    explicit LeftoverNoticeLine(AppPauses& pauses, QWidget* parent = nullptr);

private:
    void refresh();

    AppPauses& pauses_;
};

}  // namespace yipp
