#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/coordination/coordination.hpp"
#include "app/desktop/alt_key_monitor.hpp"
#include "app/listing/popover_list.hpp"
#include "app/popover/keyed_rows.hpp"
#include "app/popover/popover_environment.hpp"
#include "app/popover/row_model.hpp"

class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace yipp {

class DogPortrait;
class EntityRow;
class StoppedNotice;
class StoppedSection;
class WrappingLabel;

// Everything inside the panel: the dog and what it says, the sort switch, the rows and the
// footer. It follows the coordination's published state, redrawing once after each burst of
// changes, and is built anew for every opening, so its own state (open rows, "show all", the
// frozen order) starts fresh each time.
class PopoverView : public QWidget {
public:
    static constexpr double defaultMaxListHeight = 420;  // pixels

    // What the panel calls to make the content of each opening, given the list's height budget.
    using Factory = std::function<QWidget*(double maxListHeight)>;

    PopoverView(Coordination& coordination, AltKeyMonitor& altKey,
                std::function<void()> openSettings, PopoverEnvironment environment,
                double maxListHeight = defaultMaxListHeight, QWidget* parent = nullptr);
    ~PopoverView() override;
    PopoverView(const PopoverView&) = delete;
    PopoverView& operator=(const PopoverView&) = delete;

    // Views for the panel, each on the same coordination, monitor and settings action.
    static Factory factory(Coordination& coordination, AltKeyMonitor& altKey,
                           std::function<void()> openSettings, PopoverEnvironment environment);

    // Redraws from the published state now (changes otherwise redraw on the next turn of the
    // event loop, once however many arrived).
    void refresh();

    QString headline() const;
    const WrappingLabel& headlineLabel() const { return *headline_; }
    // Empty when there is no second line.
    QString secondLine() const;
    bool secondLineIsStrain() const { return secondLineIsStrain_; }
    const DogPortrait& portrait() const { return *portrait_; }
    bool sortSwitchShown() const;
    QPushButton& sortButton(SortResource resource) const;
    std::vector<EntityKey> rowKeys() const;
    EntityRow* row(const EntityKey& key) const;
    // Empty while no link shows.
    QString linkText() const;
    void pressLink();
    QWidget& listArea() const { return *listArea_; }
    // The line about the system's last kill; empty while none shows.
    QString stoppedNoticeText() const;
    StoppedNotice& stoppedNotice() const { return *stoppedNotice_; }
    // The rows of "Recently stopped"; empty while the section is hidden.
    QStringList recentlyStoppedRows() const;
    int listHeight() const;
    QToolButton& offDutyButton() const { return *offDutyButton_; }
    QMenu& offDutyMenu() const { return *offDutyMenu_; }
    QToolButton& muteButton() const { return *muteButton_; }
    QPushButton& settingsButton() const { return *settingsButton_; }
    // A line under the footer while footer choices (mute, pause) cannot be saved.
    QLabel& saveProblem() const { return *saveProblem_; }

    // While the pointer is over the panel nothing moves under it: the rows on screen keep their
    // order and places (a row whose app went stays, greyed; new ones wait), the header and the
    // panel keep at least their heights, a taller headline and a new notice wait, and rows open
    // by themselves only after the pointer leaves.
    void pointerEntered();
    void pointerLeft();
    bool isHolding() const { return hold_.has_value(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSortSwitch();
    QWidget* makeList();
    QWidget* makeFooter();

    // What the panel looked like as the pointer came over it.
    struct Hold {
        std::vector<EntityKey> rows;  // on screen, in order
        std::unordered_set<EntityKey> openByDefault;
        int headerHeight = 0;
    };

    void scheduleRefresh();
    std::vector<QWidget*> controlsInReadingOrder() const;
    void orderTabs();
    // Moves the focus `step` rows down (up when negative); false when there are no rows.
    bool moveAcrossRows(int step);
    void refreshHeader();
    void refreshRows();
    void placeLiveRows(bool altDown);
    void placeHeldRows(bool altDown);
    void presentRow(const Entity& entity, std::size_t index, bool altDown);
    bool pointerIsOver() const;
    void holdHeights(bool hold);
    EntityRow* makeRow(const EntityKey& key);
    RowModel rowModel(const Entity& entity) const;
    RowCommands rowCommands();
    void refreshLink(const PopoverList::Listing& listing);
    void refreshStopped();
    // The rows' full height at the list's width.
    int measureRows() const;
    void refreshFooter();
    void rebuildOffDutyMenu();
    void setExpanded(const EntityKey& key, bool expanded);
    bool opensExpanded(const Entity& entity) const;

    Coordination& coordination_;
    AppCoordinator& coordinator_;  // the coordination's watch loop
    RowCommands rowCommands_;
    AltKeyMonitor& altKey_;
    std::function<void()> openSettings_;
    PopoverEnvironment environment_;
    double maxListHeight_;
    SettingsStore::ObserverToken settingsToken_ = 0;
    bool refreshPending_ = false;

    RowExpansion expansion_;
    bool showAll_ = false;
    std::optional<Hold> hold_;
    bool secondLineIsStrain_ = false;

    QWidget* header_ = nullptr;
    DogPortrait* portrait_ = nullptr;
    WrappingLabel* headline_ = nullptr;
    WrappingLabel* secondLine_ = nullptr;
    QWidget* sortSwitch_ = nullptr;
    std::array<QPushButton*, allSortResources.size()> sortButtons_{};  // in allSortResources' order
    QWidget* listArea_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rowsWidget_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QPushButton* link_ = nullptr;
    StoppedNotice* stoppedNotice_ = nullptr;
    StoppedSection* stoppedSection_ = nullptr;
    QToolButton* offDutyButton_ = nullptr;
    QMenu* offDutyMenu_ = nullptr;
    QToolButton* muteButton_ = nullptr;
    QLabel* saveProblem_ = nullptr;
    QPushButton* historyButton_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    std::unique_ptr<KeyedRows<EntityKey, EntityRow>> rows_;
};

}  // namespace yipp
