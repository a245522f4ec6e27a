#pragma once

#include <memory>

#include "app/settings/settings_services.hpp"

namespace yipp {

class SettingsView;

// Owns the settings window: made on first show, then only hidden when closed, so its tabs keep
// their state for the rest of the run. Main thread only.
class SettingsWindowController {
public:
    static constexpr const char* title = "yippYippCPU Settings";

    explicit SettingsWindowController(SettingsServices services);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    // Makes the window if there is none yet, centred on the screen, then shows it in front and
    // asks for the keyboard focus.
    void show();

    // None until the first show.
    SettingsView* window() const { return window_.get(); }

private:
    void makeWindow();

    SettingsServices services_;
    std::unique_ptr<SettingsView> window_;
};

}  // namespace yipp
