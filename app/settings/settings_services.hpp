#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/coordination/history_writer.hpp"
#include "app/desktop/alt_key_monitor.hpp"
#include "app/desktop/session/autostart_entry.hpp"
#include "app/desktop/time/clock.hpp"
#include "app/dog/skin_registry.hpp"
#include "core/sampling/machine_state.hpp"
#include "core/sampling/system_info.hpp"
#include "core/settings/settings_store.hpp"

class QWidget;

namespace yipp {

// A question with one destructive answer; the prompt calls `answer` once, with true only
// when the user chose that action.
struct Confirmation {
    QString title;
    QString message;
    QString destructiveAction;
};
using ConfirmationPrompt = std::function<void(QWidget* parent, const Confirmation& question,
                                              std::function<void(bool)> answer)>;

// An installed app's name for a bundle identifier, or none.
using AppNameLookup = std::function<std::optional<std::string>(const std::string& bundleID)>;

// The name the popover shows for a running executable, by its path, or none.
using ProcessNameLookup = std::function<std::optional<std::string>(const std::string& path)>;

using UrlOpener = std::function<void(const QUrl& url)>;

// Everything the settings window reaches outside itself. The shell fills it once; tests put
// fakes in the optional ones, which otherwise fall back to the desktop.
struct SettingsServices {
    std::shared_ptr<SettingsStore> settings;
    Timers& timers;                             // the Alt-key polls
    std::shared_ptr<const SkinRegistry> skins;  // the breeds and their previews
    AutostartEntry autostart;
    std::function<void()> forgetUsual;  // empties the learned usage and saves it
    HistoryWriter* history = nullptr;   // none: the History section says history is off
    uint64_t physicalMemory = SystemInfo::physicalMemory();  // bytes
    AltKeyMonitor::ModifierQuery altHeld = {};               // empty: the keyboard
    ConfirmationPrompt confirm = {};                         // empty: a message box
    UrlOpener openUrl = {};                                  // empty: the desktop's handler
    AppNameLookup appName = {};                              // empty: keys show their own string
    ProcessNameLookup processName = {};  // empty: an executable shows its file name
};

}  // namespace yipp
