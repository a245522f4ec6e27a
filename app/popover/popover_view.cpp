/*
 * Builds the popover's content and keeps it in step with the coordinator, commands, pauses, kills,
 * settings and the Alt key. Changes from these go through one queued refresh, which rereads the
 * published state and updates header, list and footer. While the pointer is over the panel a hold
 * freezes the row order, the default expansion and the least heights, so nothing moves under the
 * pointer; leaving drops the hold and refreshes. Presses go out to the coordination or settings,
 * whose change signals bring the new state back.
 */
#include "app/popover/popover_view.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/listing/pause_choices.hpp"
#include "app/popover/dog_portrait.hpp"
#include "app/popover/entity_row.hpp"
#include "app/popover/leftover_notice_line.hpp"
#include "app/popover/popover_style.hpp"
#include "app/popover/popover_texts.hpp"
#include "app/popover/stopped_views.hpp"
#include "app/text/kill_texts.hpp"
#include "app/widgets/display_text.hpp"
#include "app/widgets/tab_order.hpp"
#include "app/widgets/wrapping_label.hpp"

namespace yipp {

namespace {

// Outside an app unit, letting others go first moves each member to the idle I/O class, which
// shares disk time whatever the cgroup controllers.
bool inAppUnit(const Entity& entity) {
    // One member with a CPU unit is enough. An entity without members counts as outside, because
    // any_of is false for an empty range.
    return std::any_of(
        entity.members.begin(), entity.members.end(),
        [](const ProcessSample& member) { return member.process.cpuUnit.has_value(); });
}

constexpr int padding = 12;
constexpr int sectionSpacing = 10;
constexpr int headerSpacing = 10;
constexpr int headlineSpacing = 2;
constexpr int rowSpacing = 2;
constexpr int linkIndent = 6;
constexpr double headlineSize = 13;
constexpr double secondLineSize = 11;
constexpr double footerSize = 11;
constexpr double footerGlyphSize = 14;
constexpr double sortSize = 11;
constexpr int dividerAlpha = 40;
constexpr int stoppedNameLimit = 40;  // characters

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    QColor color = line->palette().color(QPalette::WindowText);
    color.setAlpha(dividerAlpha);
    // HexArgb keeps the alpha in the colour's name; the default form would drop it and draw a
    // solid line.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(color.name(QColor::HexArgb)));
    return line;
}

QString moodName(DogMood mood) {
    const std::string_view name = toString(mood);
    // A string_view need not end in a zero byte, so its length is passed along.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// rowCommands() reads coordination_, so coordination_ has to stay declared ahead of rowCommands_.
PopoverView::PopoverView(Coordination& coordination, AltKeyMonitor& altKey,
                         std::function<void()> openSettings, PopoverEnvironment environment,
                         double maxListHeight, QWidget* parent)
    : QWidget(parent),
      coordination_(coordination),
      coordinator_(coordination.watch()),
      rowCommands_(rowCommands()),
      altKey_(altKey),
      openSettings_(std::move(openSettings)),
      environment_(std::move(environment)),
      maxListHeight_(maxListHeight) {
    setFixedWidth(PopoverStyle::width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);
    column->addWidget(makeHeader());
    column->addWidget(divider(this));
    column->addWidget(makeSortSwitch());
    column->addWidget(makeList());
    column->addWidget(divider(this));
    column->addWidget(makeFooter());

    // With the view as context object, Qt drops these connections when the view is destroyed.
    connect(&coordinator_, &AppCoordinator::changed, this, [this] { scheduleRefresh(); });
    connect(&coordination_.commands(), &EntityCommands::changed, this,
            [this] { scheduleRefresh(); });
    connect(&coordination_.pauses(), &AppPauses::changed, this, [this] { scheduleRefresh(); });
    connect(&coordination_.kills(), &SystemKills::changed, this, [this] { scheduleRefresh(); });
    connect(&altKey_, &AltKeyMonitor::altDownChanged, this, [this] { scheduleRefresh(); });
    // This observer is a plain callback that holds the view's pointer, not a Qt connection. It
    // does not end with the view by itself, so the token is kept for the destructor.
    settingsToken_ =
        coordinator_.settings().addObserver([this](SettingsField) { scheduleRefresh(); });
    // Called directly, not queued, so the view has its texts, rows and list height when the
    // constructor returns.
    refresh();
}

// Without this the settings would go on calling a lambda whose view no longer exists.
PopoverView::~PopoverView() {
    coordinator_.settings().removeObserver(settingsToken_);
}

PopoverView::Factory PopoverView::factory(Coordination& coordination, AltKeyMonitor& altKey,
                                          std::function<void()> openSettings,
                                          PopoverEnvironment environment) {
    // The coordination and the Alt monitor are captured by reference and must outlive the factory
    // and its views. The callback and environment are held by value and copied into each new view,
    // so the factory can be called again. The view is made without a parent, so the caller has to
    // take charge of it.
    return [&coordination, &altKey, openSettings = std::move(openSettings),
            environment = std::move(environment)](double maxListHeight) -> QWidget* {
        return new PopoverView(coordination, altKey, openSettings, environment, maxListHeight);
    };
}

// Each reaches the coordination when pressed, not before: a menu may outlive its row.
RowCommands PopoverView::rowCommands() {
    // The lambdas capture these two pointers and not the view, so a command still works after the
    // row or the view has gone, as long as the coordination lives.
    EntityCommands* commands = &coordination_.commands();
    AppPauses* pauses = &coordination_.pauses();
    return RowCommands{
        .quit = [commands](const Entity& entity, bool force) { commands->quit(entity, force); },
        .quitProcess = [commands](const ProcessSample& process, const EntityKey& owner,
                                  bool force) { commands->quit(process, owner, force); },
        .snooze = [commands](const EntityKey& key,
                             SnoozeDuration duration) { commands->snooze(key, duration); },
        .ignore = [commands](const Entity& entity) { commands->ignore(entity); },
        .alwaysIgnore = [commands](const EntityKey& key) { commands->alwaysIgnore(key); },
        .setBowl = [commands](Bowl bowl, const EntityKey& key) { commands->setBowl(bowl, key); },
        .pauseApp = [pauses](const Entity& entity,
                             std::optional<double> seconds) { pauses->pauseApp(entity, seconds); },
        .resumeApp = [pauses](const EntityKey& key) { pauses->resumeApp(key); },
        .letOthersGoFirst = [pauses](const Entity& entity) { pauses->letOthersGoFirst(entity); },
        .stopLettingOthersGoFirst =
            [pauses](const EntityKey& key) { pauses->stopLettingOthersGoFirst(key); },
    };
}

// What one row shows, from the published state as it stands.
RowModel PopoverView::rowModel(const Entity& entity) const {
    const SettingsStore& settings = coordinator_.settings();
    const EntityCommands::RowStatusMap& statuses = coordination_.commands().rowStatus();
    const AppPauses& pauses = coordination_.pauses();
    RowModel model;
    model.entity = entity;
    model.breach = coordinator_.breach(entity.key);
    model.alerting = coordinator_.alertingKeys().contains(entity.key);
    // Chosen before the fields below, because the strain flag, the window and the series all have
    // to speak of this same resource.
    model.resource = shownResource(coordinator_.sortResource(), model.breach);
    // Statuses share one map: the entity's own sits under a RowID without a process, a member's
    // under the same key with its pid. Members that have no status get no entry in the model.
    if (const auto found = statuses.find(RowID{entity.key, std::nullopt}); found != statuses.end())
        model.status = found->second;
    for (const ProcessSample& member : entity.members) {
        const auto found = statuses.find(RowID{entity.key, member.process.pid()});
        if (found != statuses.end())
            model.processStatus.emplace(member.process.pid(), found->second);
    }
    model.bowl = settings.bowl(entity.key);
    model.limits = settings.limits(entity.key);
    model.sharedLimits = settings.limits();
    const Strain& strain = coordinator_.strain();
    model.strained = strain[model.resource];
    model.memoryStrained = strain.memory;
    // The window comes from the shared limits and not from the app's own, so rows that show the
    // same resource cover the same stretch of time.
    const double window = model.sharedLimits[model.resource].window;
    // The series starts one window back on the uptime clock: at uptime 1000 with a window of 60 it
    // begins at 940. Wall clock time would not fit here, as it can be set back or forward.
    model.series = coordinator_.pipeline().history().series(entity.key, model.resource,
                                                            environment_.clock->uptime() - window);
    // Disk time counts as shared for an entity outside an app unit even when the pauses say no,
    // for the reason given at inAppUnit.
    model.pause = RowPause{
        .canPause = pauses.canPauseApps(),
        .paused = pauses.paused().contains(entity.key),
        .until = pauses.paused().until(entity.key),
        .yield = pauses.yieldState(entity.key),
        .note = pauses.pauseLine(entity.key),
        .sharesDiskTime = pauses.sharesDiskTime() || !inAppUnit(entity),
    };
    return model;
}

QWidget* PopoverView::makeHeader() {
    auto* header = new QWidget(this);
    // Kept because refreshHeader measures this widget's layout and holdHeights sets its minimum
    // height.
    header_ = header;
    portrait_ = new DogPortrait(header);
    headline_ = new WrappingLabel(header);
    headline_->setFont(PopoverStyle::font(headlineSize, QFont::DemiBold));
    secondLine_ = new WrappingLabel(header);
    secondLine_->setFont(PopoverStyle::font(secondLineSize));

    // Stretches above and below centre the lines on the portrait when they are shorter.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(headlineSpacing);
    texts->addStretch(1);
    texts->addWidget(headline_);
    texts->addWidget(secondLine_);
    texts->addStretch(1);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(headerSpacing);
    row->addWidget(portrait_, 0, Qt::AlignVCenter);
    // The texts get the stretch and the portrait none, so the labels wrap within all the width the
    // portrait leaves.
    row->addLayout(texts, 1);
    return header;
}

QWidget* PopoverView::makeSortSwitch() {
    sortSwitch_ = new QWidget(this);
    sortSwitch_->setAccessibleName(QStringLiteral("Sort"));
    auto* group = new QButtonGroup(sortSwitch_);
    // Checking one segment unchecks the others, and pressing the checked one does not clear it, so
    // a sort order is shown at all times once refresh has set one.
    group->setExclusive(true);
    auto* row = new QHBoxLayout(sortSwitch_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor accent = PopoverStyle::accent(palette());
    QColor edge = palette().color(QPalette::WindowText);
    // Twice the dividers' alpha, 80 of 255, so the segment borders stand out more than the lines
    // between sections.
    edge.setAlpha(dividerAlpha * 2);
    const auto segment = [&](const QString& title, SortResource resource, const char* corners) {
        auto* button = new QPushButton(title, sortSwitch_);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setFont(PopoverStyle::font(sortSize));
        button->setStyleSheet(
            QStringLiteral(
                "QPushButton { border: 1px solid %1; %2 padding: 2px 0px; background: transparent; "
                "}"
                "QPushButton:checked { background: %3; color: white; border-color: %3; }"
                "QPushButton:focus { border: 2px solid palette(text); }")
                .arg(edge.name(QColor::HexArgb), QString::fromLatin1(corners), accent.name()));
        group->addButton(button);
        row->addWidget(button, 1);
        // clicked reports presses by the user and not setChecked, so refresh can mark the current
        // segment without sending the choice back to the coordinator.
        connect(button, &QPushButton::clicked, this,
                [this, resource] { coordinator_.setSortResource(resource); });
        return button;
    };
    // The order has to match the values of SortResource, because sortButton uses the value as an
    // index into this array.
    sortButtons_ = {
        segment(QStringLiteral("CPU"), SortResource::cpu,
                "border-top-left-radius: 5px; border-bottom-left-radius: 5px;"),
        segment(QStringLiteral("Memory"), SortResource::memory, ""),
        segment(QStringLiteral("Disk"), SortResource::disk,
                "border-top-right-radius: 5px; border-bottom-right-radius: 5px;"),
    };
    return sortSwitch_;
}

QWidget* PopoverView::makeList() {
    auto* area = new QWidget(this);
    listArea_ = area;

    // Made without a parent; the scroll area takes ownership in setWidget below.
    rowsWidget_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsWidget_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(rowSpacing);
    rowsLayout_->setAlignment(Qt::AlignTop);
    rows_ = std::make_unique<KeyedRows<EntityKey, EntityRow>>(*rowsLayout_);

    scroll_ = new QScrollArea(area);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes to the rows' controls, not around them
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidget(rowsWidget_);
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns the background fill on for the widget it receives. Set
    // earlier, it would be undone and the card would not show through behind the rows.
    rowsWidget_->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

    link_ = new QPushButton(area);
    link_->setFlat(true);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setFont(PopoverStyle::font(footerSize));
    link_->setFocusPolicy(Qt::TabFocus);
    link_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0px; color: %1; text-align: left; }")
            .arg(palette().color(QPalette::Link).name()) +
        PopoverStyle::focusFrame("QPushButton"));
    connect(link_, &QPushButton::clicked, this, [this] { pressLink(); });

    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(linkIndent, 0, 0, 0);
    linkRow->addWidget(link_);
    // Takes up the rest of the row, so the link can be pressed on its text and not across the
    // whole width.
    linkRow->addStretch(1);

    stoppedNotice_ = new StoppedNotice(area);
    connect(stoppedNotice_, &StoppedNotice::dismissed, this, [this] {
        stoppedNotice_->hide();  // at once, even while the pointer holds the panel
        coordination_.kills().dismissStoppedNotice();
    });
    stoppedSection_ = new StoppedSection(area);

    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);
    column->addWidget(stoppedNotice_);
    // Owned by the area through its parent. No pointer is kept, as the refresh methods here do not
    // touch it; it gets the pauses to work from.
    column->addWidget(new LeftoverNoticeLine(coordination_.pauses(), area));
    column->addWidget(scroll_);
    column->addLayout(linkRow);
    // The column already leaves 2 pixels between its items, so 8 more bring the gap above the
    // stopped section to the 10 used between the panel's sections.
    column->addSpacing(sectionSpacing - rowSpacing);
    column->addWidget(stoppedSection_);
    return area;
}

QWidget* PopoverView::makeFooter() {
    auto* footer = new QWidget(this);
    const QColor ink = palette().color(QPalette::WindowText);
    const QFont font = PopoverStyle::font(footerSize);
    // With focus the padding drops by one pixel on each side, which takes back part of the room
    // the 2 pixel border needs and keeps the footer from shifting more. The arrow that Qt draws on
    // a button with a menu is switched off.
    const QString flat = QStringLiteral(
        "QToolButton, QPushButton { border: none; padding: 1px 2px; background: transparent; }"
        "QToolButton::menu-indicator { image: none; width: 0px; }"
        "QToolButton:focus, QPushButton:focus { border: 2px solid palette(text);"
        " border-radius: 4px; padding: 0px 1px; }");

    offDutyMenu_ = new QMenu(footer);
    // Filled each time it is about to open, since its entries depend on whether watching is paused
    // at that moment.
    connect(offDutyMenu_, &QMenu::aboutToShow, this, [this] { rebuildOffDutyMenu(); });
    offDutyButton_ = new QToolButton(footer);
    offDutyButton_->setText(QStringLiteral("Pause"));
    offDutyButton_->setIcon(PopoverStyle::glyphIcon("pause.circle", footerGlyphSize, ink));
    offDutyButton_->setIconSize(
        QSize(static_cast<int>(footerGlyphSize), static_cast<int>(footerGlyphSize)));
    offDutyButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A press opens the menu at once; the button has no action of its own.
    offDutyButton_->setPopupMode(QToolButton::InstantPopup);
    offDutyButton_->setMenu(offDutyMenu_);

    muteButton_ = new QToolButton(footer);
    muteButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    muteButton_->setIconSize(
        QSize(static_cast<int>(footerGlyphSize * 1.2), static_cast<int>(footerGlyphSize)));
    // Flips the stored setting and leaves the icon alone. The settings observer schedules a
    // refresh, and refreshFooter draws the new state.
    connect(muteButton_, &QToolButton::clicked, this, [this] {
        SettingsStore& settings = coordinator_.settings();
        settings.setSoundMuted(!settings.soundMuted());
    });

    historyButton_ = new QPushButton(QStringLiteral("History\u2026"), footer);
    historyButton_->setObjectName("historyButton");
    // Without a callback there is nothing to open, so the button stays hidden. The handler tests
    // again because calling an empty std::function throws.
    historyButton_->setVisible(static_cast<bool>(environment_.openHistory));
    connect(historyButton_, &QPushButton::clicked, this, [this] {
        if (environment_.openHistory) environment_.openHistory();
    });

    settingsButton_ = new QPushButton(QStringLiteral("Settings\u2026"), footer);
    connect(settingsButton_, &QPushButton::clicked, this, [this] {
        if (openSettings_) openSettings_();
    });

    for (QWidget* control : std::initializer_list<QWidget*>{offDutyButton_, muteButton_,
                                                            historyButton_, settingsButton_}) {
        control->setFont(font);
        control->setFocusPolicy(Qt::TabFocus);
        control->setCursor(Qt::PointingHandCursor);
        control->setStyleSheet(flat);
    }

    saveProblem_ = new QLabel(QStringLiteral("Settings can\u2019t be saved."), footer);
    saveProblem_->setTextFormat(Qt::PlainText);
    saveProblem_->setFont(font);

    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(offDutyButton_);
    row->addWidget(muteButton_);
    row->addStretch(1);
    row->addWidget(historyButton_);
    row->addWidget(settingsButton_);
    column->addLayout(row);
    column->addWidget(saveProblem_);
    return footer;
}

// Ten changes in one turn of the event loop lead to one refresh, because the flag stays set until
// refresh runs. The view is the context of the queued call, so Qt discards the call if the view is
// destroyed first.
void PopoverView::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    // Queued, so a burst of published changes redraws once, and never inside a row's own handler.
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

void PopoverView::refresh() {
    // Cleared before the work starts, so a change that turns up during the refresh queues another
    // pass. pointerLeft below does just that through scheduleRefresh.
    refreshPending_ = false;
    // The pointer may have gone without a leave event: a row that left took the pointer's spot.
    if (hold_ && isVisible() && !pointerIsOver()) pointerLeft();
    // From here on the methods look at hold_ to decide what may change, which is why a stale hold
    // is dropped first.
    refreshHeader();
    // A bark turns the list into alert mode, without the switch: held, the switch stays.
    if (!hold_) sortSwitch_->setVisible(coordinator_.popoverMode() == PopoverMode::list);
    // The exclusive group unchecks the previous segment. This runs with the switch hidden too, so
    // it is right when the switch comes back.
    sortButton(coordinator_.sortResource()).setChecked(true);
    refreshStopped();
    refreshRows();
    refreshFooter();
    // Comes last, as refreshRows may have made, moved or removed rows, and the tab chain is built
    // from those in place now.
    orderTabs();
}

// Tab goes through the panel in reading order: the switch, the notice, each row's controls,
// the link, the footer.
std::vector<QWidget*> PopoverView::controlsInReadingOrder() const {
    std::vector<QWidget*> controls(sortButtons_.begin(), sortButtons_.end());
    for (QWidget* control : controlsAsLaidOut(stoppedNotice_)) controls.push_back(control);
    // rowKeys reads the layout, so the keys come in screen order and each belongs to a row that
    // exists.
    for (const EntityKey& key : rowKeys()) {
        for (QWidget* control : controlsAsLaidOut(rows_->find(key))) controls.push_back(control);
    }
    controls.push_back(link_);
    for (QWidget* control : controlsAsLaidOut(stoppedSection_)) controls.push_back(control);
    for (QWidget* control :
         {static_cast<QWidget*>(offDutyButton_), static_cast<QWidget*>(muteButton_),
          static_cast<QWidget*>(historyButton_), static_cast<QWidget*>(settingsButton_)})
        controls.push_back(control);
    return controls;
}

void PopoverView::orderTabs() {
    const std::vector<QWidget*> controls = controlsInReadingOrder();
    // Links neighbours in pairs: for A, B and C it sets A before B, then B before C. Starting at 1
    // also covers an empty list.
    for (std::size_t index = 1; index < controls.size(); ++index)
        QWidget::setTabOrder(controls[index - 1], controls[index]);
}

// Up and Down go to the same control of the row above or below; Return and Enter press the
// control with the focus, as Space does.
void PopoverView::keyPressEvent(QKeyEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    if (button && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* tool = qobject_cast<QToolButton*>(button);
        // A button with a menu gets its menu opened, since click() would emit clicked and open
        // nothing. showMenu returns once the menu has closed.
        if (tool && tool->menu()) {
            tool->showMenu();
        } else {
            button->click();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // A false answer means there was no enabled row to go to; the key then takes Qt's usual
        // path.
        if (moveAcrossRows(event->key() == Qt::Key_Down ? 1 : -1)) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Returns whether the key was used, not whether the focus moved. At either end it stays put and
// the answer is still true, so the key is not passed on.
bool PopoverView::moveAcrossRows(int step) {
    std::vector<EntityRow*> rows;
    for (const EntityKey& key : rowKeys()) {
        EntityRow* row = rows_->find(key);
        // Rows greyed during a hold have lost their entity, so the arrows step over them.
        if (row->isEnabled()) rows.push_back(row);
    }
    if (rows.empty()) return false;
    QWidget* focused = focusWidget();
    const auto inRow = std::find_if(rows.begin(), rows.end(), [focused](EntityRow* row) {
        return focused && row->isAncestorOf(focused);
    });
    EntityRow::LineControl control = EntityRow::LineControl::quit;
    EntityRow* target = nullptr;
    // With the focus outside the rows, Down enters at the first row and Up at the last, on the
    // quit control.
    if (inRow == rows.end()) {
        target = step > 0 ? rows.front() : rows.back();
    } else {
        // A focused widget inside the row that is none of its line controls gives no value, and
        // quit is used instead.
        control = (*inRow)->lineControlOf(focused).value_or(EntityRow::LineControl::quit);
        // Signed, so that a step up from the first row gives -1 and can be tested. With three
        // rows, Down from index 2 gives 3, which is past the end as well.
        const std::ptrdiff_t next = (inRow - rows.begin()) + step;
        if (next < 0 || next >= static_cast<std::ptrdiff_t>(rows.size())) return true;
        target = rows[static_cast<std::size_t>(next)];
    }
    target->focusTarget(control)->setFocus(Qt::TabFocusReason);
    return true;
}

void PopoverView::refreshHeader() {
    // The shared pointer is kept for the whole method because picture below is a reference
    // obtained from this skin.
    const std::shared_ptr<Skin> skin = environment_.skins->skin(coordinator_.settings().skinID());
    const DogMood mood = coordinator_.mood();
    const SkinImage& picture = skin->portrait(mood);
    // The portrait follows the mood even during a hold; the texts below are what may have to wait.
    portrait_->setPortrait(picture.pixels, skin->displaySize(picture, QSizeF(DogPortrait::frame)),
                           skin->isPixelArt());
    portrait_->setAccessibleName(QStringLiteral("Dog is ") + moodName(mood));

    const QString headline =
        QString::fromStdString(PopoverTexts::headline(coordinator_, environment_, *skin));
    const auto second = PopoverTexts::secondLine(coordinator_, environment_);
    const QString secondText = second ? QString::fromStdString(second->text) : QString();
    if (hold_) {
        // Lines that would need a taller header wait for the pointer to leave.
        const QString shownHeadline = headline_->text();
        const QString shownSecond = secondLine_->text();
        // isHidden tells whether the label itself was hidden. isVisible would also be false when
        // just the panel around it is not on screen, and the wrong state would be put back.
        const bool secondShown = !secondLine_->isHidden();
        headline_->setText(headline);
        secondLine_->setText(secondText);
        secondLine_->setVisible(second.has_value());
        // The new lines are put in the labels for real and measured at the present width. With a
        // held height of 60, a need of 74 puts the old lines back and a need of 58 lets the new
        // ones through. No paint event is handled in between, so the trial is not seen.
        const int needed = header_->layout()->totalHeightForWidth(header_->width());
        if (needed > hold_->headerHeight) {
            headline_->setText(shownHeadline);
            secondLine_->setText(shownSecond);
            secondLine_->setVisible(secondShown);
            // Returning here leaves the strain flag and the colour as they were, so they still
            // match the old second line.
            return;
        }
    }
    headline_->setText(headline);
    secondLineIsStrain_ = second && second->isStrain;
    secondLine_->setText(secondText);
    secondLine_->setColor(secondLineIsStrain_ ? std::nullopt
                                              : std::optional(PopoverStyle::secondary(palette())));
    secondLine_->setVisible(second.has_value());
}

void PopoverView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pointerEntered();
}

void PopoverView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A menu opened over the panel takes the pointer without it leaving the panel's place.
    if (!pointerIsOver()) pointerLeft();
}

bool PopoverView::pointerIsOver() const {
    // Compares positions and does not ask Qt which widget is under the pointer, so it stays true
    // while a menu covers the panel. A hidden view is never under the pointer.
    return isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
}

bool PopoverView::opensExpanded(const Entity& entity) const {
    // During a hold the answer is the one noted when the pointer came in, so a breach that starts
    // or ends does not fold a row open or shut. An entity that came later is not in the set and
    // counts as closed.
    if (hold_) return hold_->openByDefault.contains(entity.key);
    return PopoverList::opensExpanded(entity, coordinator_.breach(entity.key));
}

void PopoverView::refreshRows() {
    const bool altDown = altKey_.isAltDown();
    if (hold_) {
        placeHeldRows(altDown);
    } else {
        placeLiveRows(altDown);
    }
    // Measured after the rows are placed, since their number and expansion decide the height.
    const int rowsHeight = measureRows();
    const int budget = static_cast<int>(maxListHeight_);
    // Rows that fit show whole with no scrollbar; only rows past the budget scroll.
    scroll_->setVerticalScrollBarPolicy(rowsHeight > budget ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
    // With a budget of 300, rows of 420 give a list of 300 that scrolls, and rows of 180 give 180.
    // An empty list gets 0, whatever the layout reports.
    scroll_->setFixedHeight(std::min(budget, rows_->empty() ? 0 : rowsHeight));
}

void PopoverView::placeLiveRows(bool altDown) {
    std::vector<Entity> ordered = coordinator_.sortedEntities();
    // Worked out from the full count before the list is cut, so the link can tell that rows were
    // left out.
    const PopoverList::Listing listing =
        PopoverList::listing(ordered.size(), showAll_, coordinator_.settings().rowsShown());
    ordered.resize(listing.shown);
    for (std::size_t index = 0; index < ordered.size(); ++index)
        presentRow(ordered[index], index, altDown);
    // Rows of entities that went, or no longer fit, leave.
    rows_->dropUnplaced();
    refreshLink(listing);
}

// The rows of the hold in their places: live where their entity is still there, greyed where it
// went; entities that came since wait, and the link stays as it was.
void PopoverView::placeHeldRows(bool altDown) {
    std::unordered_map<EntityKey, const Entity*> live;
    for (const Entity& entity : coordinator_.sortedEntities()) live.emplace(entity.key, &entity);
    std::size_t index = 0;
    for (const EntityKey& key : hold_->rows) {
        const auto found = live.find(key);
        if (found != live.end()) {
            // The index moves on when a row is placed, so a held key with neither an entity nor a
            // row leaves no gap.
            presentRow(*found->second, index++, altDown);
        } else if (EntityRow* gone = rows_->find(key)) {
            // The row is not presented again and keeps its last figures, greyed and out of reach.
            // It still has to be placed, or dropUnplaced would remove it and the rows below would
            // move up.
            rows_->place(key, index++, [gone] { return gone; })->setEnabled(false);
        }
    }
    rows_->dropUnplaced();
}

void PopoverView::presentRow(const Entity& entity, std::size_t index, bool altDown) {
    EntityRow* row = rows_->place(entity.key, index, [&] { return makeRow(entity.key); });
    // Undoes the grey when an entity that went comes back during the same hold.
    row->setEnabled(true);
    // opensExpanded supplies the default; expansion_ settles it against what the user chose for
    // this key.
    row->present(rowModel(entity), altDown,
                 expansion_.isExpanded(entity.key, opensExpanded(entity)));
}

EntityRow* PopoverView::makeRow(const EntityKey& key) {
    auto* row = new EntityRow(rowCommands_, environment_, rowsWidget_);
    // Shown now, not on the next turn of the event loop: a hidden row takes no room in the
    // layout, and the list is measured after the rows are placed.
    row->show();
    // The key is captured by value, because the connection outlives the reference passed to
    // makeRow.
    connect(row, &EntityRow::expandedChangeRequested, this,
            [this, key](bool expanded) { setExpanded(key, expanded); });
    // Queued through scheduleRefresh, because the list's height is fixed and has to be worked out
    // again when a row grows or shrinks.
    connect(row, &EntityRow::heightChanged, this, [this] { scheduleRefresh(); });
    connect(row, &EntityRow::arrowPressed, this, [this](int step) { moveAcrossRows(step); });
    return row;
}

int PopoverView::measureRows() const {
    rowsWidget_->ensurePolished();  // style sheets set the rows' sizes
    // Drops the layout's cached sizes. Qt would do this on a later turn of the event loop, and the
    // sum below would still use the old heights.
    rowsLayout_->invalidate();
    // The room inside the view's side margins: 380 less twice 12 is 356. Calculating it makes the
    // result independent of whether the view has been laid out yet.
    const int width = PopoverStyle::width - 2 * padding;
    return rowsLayout_->hasHeightForWidth() ? rowsLayout_->totalHeightForWidth(width)
                                            : rowsLayout_->totalSizeHint().height();
}

void PopoverView::refreshLink(const PopoverList::Listing& listing) {
    link_->setText(QString::fromStdString(PopoverList::linkText(listing)));
    link_->setVisible(listing.link != PopoverList::Link::none);
}

void PopoverView::refreshStopped() {
    // Above the rows a notice that comes or goes would move them; below them the section would
    // change the panel's height.
    if (hold_) return;
    const auto& notice = coordination_.kills().stoppedNotice();
    if (notice) {
        const KillReport& report = notice->report;
        stoppedNotice_->setText(QString::fromStdString(
            KillTexts::notice(report, DisplayText::forSentence(report.displayName),
                              environment_.shortTime(notice->at))));
    }
    stoppedNotice_->setVisible(notice.has_value());

    std::vector<StoppedSection::Row> rows;
    for (const StoppedEntry& entry : coordination_.kills().recentlyStopped()) {
        // Cleaned first and shortened after, so the limit of 40 counts the characters that are
        // shown.
        const QString name = DisplayText::shortened(
            DisplayText::sanitized(KillTexts::rowName(entry.report, entry.report.displayName)),
            stoppedNameLimit);
        rows.emplace_back(name, QString::fromStdString(KillTexts::rowDetail(
                                    entry.report, environment_.shortTime(entry.at))));
    }
    // Presented even when empty, so the section does not keep rows that have left the list.
    stoppedSection_->present(rows);
    stoppedSection_->setVisible(!rows.empty());
}

void PopoverView::refreshFooter() {
    const bool muted = coordinator_.settings().soundMuted();
    const QColor ink = palette().color(QPalette::WindowText);
    // The icon shows the present state, while the name and tooltip say what a press will do: muted
    // shows the crossed speaker and reads "Unmute bark".
    muteButton_->setIcon(
        PopoverStyle::glyphIcon(muted ? "speaker.slash" : "speaker.wave.2", footerGlyphSize, ink));
    muteButton_->setAccessibleName(muted ? QStringLiteral("Unmute bark")
                                         : QStringLiteral("Mute bark"));
    muteButton_->setToolTip(muteButton_->accessibleName());
    saveProblem_->setVisible(coordinator_.settings().saveFailed());
}

void PopoverView::rebuildOffDutyMenu() {
    offDutyMenu_->clear();
    // The actions capture the coordinator and not the view, so they need nothing but the
    // coordinator when triggered.
    AppCoordinator* coordinator = &coordinator_;
    if (coordinator_.settings().isPaused(environment_.clock->now())) {
        offDutyMenu_->addAction(QStringLiteral("Resume watching"),
                                [coordinator] { coordinator->returnToDuty(); });
        return;
    }
    // A choice with seconds is a timed pause; one without lasts until the user returns. The choice
    // is copied into the action, as the loop variable does not outlive its turn.
    for (const PauseChoice& choice : pauseChoices) {
        offDutyMenu_->addAction(QString::fromUtf8(choice.panelTitle), [coordinator, choice] {
            if (choice.seconds)
                coordinator->goOffDutyFor(*choice.seconds);
            else
                coordinator->goOffDutyUntilReturned();
        });
    }
}

void PopoverView::setExpanded(const EntityKey& key, bool expanded) {
    const EntityRow* row = rows_->find(key);
    // The row may have left between the request and this call, and without its entity there is no
    // default to compare with.
    if (!row) return;
    // Passes the same default that presentRow uses, so the choice is stored against what the user
    // saw.
    expansion_.setExpanded(key, opensExpanded(row->entity()), expanded);
    scheduleRefresh();
}

void PopoverView::pressLink() {
    // Counted afresh, because entities may have come or gone since the link was last drawn. If no
    // link is due any more, the press does nothing.
    const PopoverList::Listing listing = PopoverList::listing(
        coordinator_.sortedEntities().size(), showAll_, coordinator_.settings().rowsShown());
    if (listing.link == PopoverList::Link::none) return;
    showAll_ = listing.link == PopoverList::Link::more;
    // The user's own press: the rows below the link come or go now, in the order on screen.
    if (hold_) {
        // Starts from the live entities, arranged by the order on screen, so greyed rows leave
        // with this press and newcomers may enter.
        std::vector<Entity> ordered =
            PopoverList::displayOrder(coordinator_.sortedEntities(), hold_->rows);
        const PopoverList::Listing next =
            PopoverList::listing(ordered.size(), showAll_, coordinator_.settings().rowsShown());
        ordered.resize(next.shown);
        // Rewrites the hold itself, because placeHeldRows takes its rows from there and would
        // otherwise show the old set again.
        hold_->rows.clear();
        for (const Entity& entity : ordered) hold_->rows.push_back(entity.key);
        // The link is updated here since placeHeldRows leaves it alone.
        refreshLink(next);
    }
    scheduleRefresh();
}

void PopoverView::pointerEntered() {
    // A second enter during a hold must not replace the first snapshot, or the order and heights
    // would drift.
    if (hold_) return;
    Hold hold;
    hold.rows = rowKeys();
    // Goes through all the entities and not just the rows shown, so rows that pressLink brings in
    // later also find their default here.
    for (const Entity& entity : coordinator_.sortedEntities()) {
        if (PopoverList::opensExpanded(entity, coordinator_.breach(entity.key)))
            hold.openByDefault.insert(entity.key);
    }
    hold.headerHeight = header_->height();
    hold_ = std::move(hold);
    holdHeights(true);
}

void PopoverView::pointerLeft() {
    if (!hold_) return;
    // Dropped before the refresh is queued, so that pass places live rows and lets the header,
    // switch and stopped section catch up.
    hold_.reset();
    holdHeights(false);
    scheduleRefresh();
}

// Held, nothing shrinks: the header, each row and the panel keep at least their heights.
void PopoverView::holdHeights(bool hold) {
    header_->setMinimumHeight(hold ? header_->height() : 0);
    for (const EntityKey& key : rowKeys()) {
        EntityRow* row = rows_->find(key);
        // A minimum and not a fixed height, so a row can still grow when the user expands it; 0
        // lifts the floor again.
        row->setMinimumHeight(hold ? row->height() : 0);
        row->setHeld(hold);
    }
    setMinimumHeight(hold ? height() : 0);
}

QString PopoverView::headline() const {
    return headline_->text();
}

QString PopoverView::secondLine() const {
    return secondLine_->isHidden() ? QString() : secondLine_->text();
}

bool PopoverView::sortSwitchShown() const {
    return !sortSwitch_->isHidden();
}

QPushButton& PopoverView::sortButton(SortResource resource) const {
    // Relies on the order in which makeSortSwitch fills the array.
    return *sortButtons_[static_cast<std::size_t>(resource)];
}

std::vector<EntityKey> PopoverView::rowKeys() const {
    std::vector<EntityKey> keys;
    // Reads the layout, which makes this the order on screen. Items that hold no EntityRow fail
    // the cast and are skipped.
    for (int index = 0; index < rowsLayout_->count(); ++index) {
        if (auto* row = dynamic_cast<EntityRow*>(rowsLayout_->itemAt(index)->widget()))
            keys.push_back(row->entity().key);
    }
    return keys;
}

EntityRow* PopoverView::row(const EntityKey& key) const {
    // Null when no row has this key.
    return rows_->find(key);
}

QString PopoverView::linkText() const {
    // Judged by isHidden, so the text is also given before the panel itself is on screen.
    return link_->isHidden() ? QString() : link_->text();
}

QString PopoverView::stoppedNoticeText() const {
    return stoppedNotice_->isHidden() ? QString() : stoppedNotice_->text();
}

QStringList PopoverView::recentlyStoppedRows() const {
    return stoppedSection_->isHidden() ? QStringList() : stoppedSection_->rowTexts();
}

int PopoverView::listHeight() const {
    // refreshRows fixes the height, so the minimum is the height it chose, even before the layout
    // has applied it.
    return scroll_->minimumHeight();
}

}  // namespace yipp
