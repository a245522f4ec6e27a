#pragma once

#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/popover/finished_processes_row.hpp"
#include "app/popover/keyed_rows.hpp"
#include "app/popover/pause_status.hpp"
#include "app/popover/popover_environment.hpp"
#include "app/popover/process_row.hpp"
#include "app/popover/quit_button.hpp"
#include "app/popover/quit_confirmation.hpp"
#include "app/popover/row_model.hpp"
#include "app/popover/sparkline.hpp"
#include "app/popover/status_text.hpp"
#include "app/widgets/elided_label.hpp"
#include "core/actions/process_actions.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace yipp {

class WrappingLabel;

// One app or lone process in the list: icon, name, a line of use, a sparkline against its
// limit, a quit button and a menu of the rarer actions; opened, its busiest processes.
// Rows keep no state of their own: `present` redraws them from the row's model, and their
// buttons and menus send the row's commands.
class EntityRow : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t maxProcessRows = 8;
    static constexpr int indent = 36;
    // The disabled line in a disk hog's menu where yielding cannot lower its I/O weight.
    static constexpr const char* noDiskSharingLine =
        "Disk time can't be shared here: the io controller isn't delegated to your session";

    // `commands` outlive the row (the view keeps them).
    EntityRow(const RowCommands& commands, const PopoverEnvironment& environment,
              QWidget* parent = nullptr);

    void present(RowModel model, bool altDown, bool expanded);
    // While held (the pointer over the panel) its process rows keep their order and places: one
    // whose process ended stays greyed, new ones wait.
    void setHeld(bool held);

    const Entity& entity() const { return model_.entity; }
    bool isAlerting() const { return alerting_; }
    bool isExpanded() const { return expanded_; }
    bool isExpandable() const;
    // A row keyed by an executable that stands for several of its processes.
    bool standsForSeveralProcesses() const;
    // The resource the row shows: its breach's, else the sort's.
    Resource resource() const;
    QString name() const { return name_->text(); }
    const ElidedLabel& nameLabel() const { return *name_; }
    QString subtitle() const { return subtitle_->text(); }
    const Sparkline& sparkline() const { return *sparkline_; }
    QuitButton& quitButton() const { return *quit_; }
    QToolButton& expandButton() const { return *expand_; }
    QToolButton& moreButton() const { return *more_; }
    // The controls of the row's first line, which Up and Down move between rows.
    enum class LineControl { expand, quit, more };
    std::optional<LineControl> lineControlOf(const QWidget* widget) const;
    // That control where it can take the focus, else the next that can.
    QWidget* focusTarget(LineControl control) const;
    const StatusText* status() const { return status_->isHidden() ? nullptr : status_; }
    // The line telling that the app holds more memory than its bowl while nothing judges memory;
    // null while not shown.
    const WrappingLabel* memoryNote() const;
    // The lines about pausing the app; null while there is nothing to tell.
    const PauseStatus* pauseStatus() const { return pause_->isHidden() ? nullptr : pause_; }
    std::vector<ProcessRow*> processRows() const;
    // The opened row's last line, for processes that already finished; null while not shown.
    const FinishedProcessesRow* finishedRow() const;
    // The question asked before one press quits several processes; null while none is asked.
    const QLabel* confirmation() const;
    QPushButton& confirmButton() const { return confirmation_->confirmButton(); }
    QPushButton& cancelButton() const { return confirmation_->cancelButton(); }

    // The "More actions" menu as it would open now.
    std::unique_ptr<QMenu> makeMenu() const;

    // "150% · over for 2m 10s", "3.2 GB · Huge bowl".
    std::string subtitleText() const;
    // "Over its bowl; …" while the app is over its memory limit on a machine with memory to spare.
    std::optional<std::string> memoryNoteText() const;
    std::vector<double> sparklineValues() const;
    std::optional<double> sparklineLimit() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user flipped the expand control; the list owns the state.
    void expandedChangeRequested(bool expanded);
    // The row grew or shrank by itself (a question came or went); the list measures again.
    void heightChanged();
    // Up (-1) or Down (1) on a control of the row's first line; the list moves the focus.
    void arrowPressed(int step);

private:
    void presentExpandControl();
    void presentIcon();
    void presentStatus();
    void presentMemoryNote();
    bool overMemoryLimitUnjudged() const;
    void presentProcesses();
    void presentHeldProcesses();
    void holdShownProcesses();
    void presentFinishedRow();
    bool isDiskHog() const;
    bool offersPauses() const;
    void addSnoozeItems(QMenu& menu) const;
    void addIgnoreItems(QMenu& menu) const;
    void addPauseItem(QMenu& menu) const;
    void addYieldItems(QMenu& menu) const;
    void addBowlMenu(QMenu& menu) const;
    void openMenu();
    void quitPressed();
    void presentConfirmation();

    const RowCommands& commands_;
    const PopoverEnvironment& environment_;
    RowModel model_;
    bool altDown_ = false;
    bool expanded_ = false;
    bool alerting_ = false;
    bool held_ = false;
    std::vector<ProcessIdentity> heldProcesses_;  // on screen as the hold began, in order
    QString iconKey_;  // what the icon shows, so it is looked up only when that changes

    QToolButton* expand_;
    QLabel* icon_;
    ElidedLabel* name_;
    ElidedLabel* subtitle_;
    Sparkline* sparkline_;
    QuitButton* quit_;
    QToolButton* more_;
    StatusText* status_;
    WrappingLabel* memoryNote_;
    PauseStatus* pause_;
    QuitConfirmation* confirmation_;
    QWidget* processBox_;
    QVBoxLayout* processLayout_;
    KeyedRows<ProcessIdentity, ProcessRow> processRows_;
    FinishedProcessesRow* finishedRow_ = nullptr;  // made when first shown
};

}  // namespace yipp
