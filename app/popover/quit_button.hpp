#pragma once

#include <QPushButton>
#include <functional>

namespace yipp {

// "Quit", or a red "Kill" while Alt is held, for an app row or (compact) a process row.
class QuitButton : public QPushButton {
public:
    static constexpr const char* notOwnedTip = "Belongs to the system or another user";
    static constexpr const char* killTip = "Force quit now. Unsaved work is lost.";
    static constexpr const char* quitTip = "Ask it to quit (hold Alt to Kill)";

    explicit QuitButton(bool compact, QWidget* parent = nullptr);

    void setState(bool altDown, bool enabled);
    // What it quits, for its accessible name: "Quit Firefox", "Kill Firefox".
    void setSubject(const QString& subject);
    bool altDown() const { return altDown_; }
    bool compact() const { return compact_; }

    // Runs on a press.
    std::function<void()> action;

private:
    void restyle();
    void presentName();

    QString subject_;
    bool compact_;
    bool altDown_ = false;
};

}  // namespace yipp
