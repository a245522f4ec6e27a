#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/alt_key_monitor.hpp"
#include "app/desktop/time/clock.hpp"
#include "app/popover/popover_panel.hpp"
#include "app/popover/popover_placement.hpp"

namespace yipp {

// Owns the panel under the dog for the life of the program: opens it on the dog's screen with
// fresh content sized to fit, follows the content's size while open and closes it. A click
// outside, Escape, or a second click on the dog close it as the user's dismissal; a close by
// command does not count as one. The Alt monitor runs only while the panel is on screen.
class PopoverController : public QObject {
    Q_OBJECT

public:
    // The dog's rectangle on screen, when known.
    using AnchorProvider = std::function<std::optional<QRect>()>;
    // Makes the content of one opening for a given list height budget; the panel owns it.
    using ContentFactory = std::function<QWidget*(double maxListHeight)>;
    // The screens with their geometry, and which one is primary.
    struct ScreenList {
        std::vector<PopoverPlacement::Screen> screens;
        std::optional<std::size_t> primary;
    };
    using ScreenProvider = std::function<ScreenList()>;

    static constexpr double initialMaxListHeight = 420;  // pixels
    // A click on the dog that arrives this soon after a click outside closed the panel is
    // that same click, delivered again to the tray icon: it must not reopen the panel.
    static constexpr double clickDismissGrace = 0.3;  // seconds

    PopoverController(AnchorProvider anchor, AltKeyMonitor& altKey, ContentFactory content,
                      Clock& clock, QObject* parent = nullptr);
    ~PopoverController() override;
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    // Opens the panel, or places it again when it is open. Does nothing without screens.
    void show();
    // Closes it by command; harmless when closed. Safe from inside the content's own actions.
    void close();
    bool isVisible() const;
    // The screen the panel opens on, with the dog's anchor; none without screens.
    struct Target {
        PopoverPlacement::Screen screen;
        std::optional<QRect> anchor;
    };
    std::optional<Target> targetScreen() const;

    // A left click on the dog: closes an open panel as a dismissal (emitting userDismissed),
    // else runs `beforeShow` and opens it, unless this click is the one that just closed it.
    void toggle(const std::function<void()>& beforeShow = {});
    // The panel closed itself on a click outside less than clickDismissGrace ago.
    bool wasJustDismissedByClick() const;

    // By default the application's screens; tests give their own.
    void setScreenProvider(ScreenProvider screens) { screens_ = std::move(screens); }
    PopoverPanel& panel() const { return *panel_; }
    QWidget* content() const { return content_; }
    double maxListHeight() const { return maxListHeight_; }

signals:
    // The user closed the panel: a click outside, Escape, or a second click on the dog.
    void userDismissed();

private:
    void place();
    QSize contentSize() const;
    void userCancelled();
    void panelHidden();
    void tearDown();

    AnchorProvider anchor_;
    AltKeyMonitor& altKey_;
    ContentFactory makeContent_;
    Clock& clock_;
    ScreenProvider screens_;
    std::unique_ptr<PopoverPanel> panel_;
    double maxListHeight_ = initialMaxListHeight;
    QPointer<QWidget> content_;
    std::optional<QSize> placedSize_;
    bool open_ = false;
    bool closingByCommand_ = false;
    std::optional<double> lastClickDismissal_;  // uptime seconds
};

}  // namespace yipp
