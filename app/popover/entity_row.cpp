/*
 * Shows one entity as a line of controls with optional parts stacked below: status, memory note,
 * pause line, quit question and process rows. A new model arrives through present, is stored, and
 * refreshes the parts, whose texts and figures are derived from the stored copy. User actions
 * leave through the commands, but opening and closing is requested by signal and takes effect when
 * present brings the new value. While the row is held, its process rows keep a captured list and
 * order. A signal tells the owner when the note, pause line or question changes the height.
 */
#include "app/popover/entity_row.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/listing/pause_choices.hpp"
#include "app/popover/popover_style.hpp"
#include "app/popover/popover_texts.hpp"
#include "app/text/formatting.hpp"
#include "app/widgets/display_text.hpp"
#include "app/widgets/wrapping_label.hpp"

namespace yipp {

namespace {

// How a row names a resource other than the one it shows, before "over for 5s".
std::string resourceWord(Resource resource) {
    switch (resource) {
        case Resource::cpu:
            // The trailing space lets the word be put directly before the breach text, as in "CPU
            // over for 5s".
            return "CPU ";
        case Resource::memory:
            return "memory ";
        case Resource::disk:
            return "disk ";
    }
    return {};
}

constexpr int verticalPadding = 4;
constexpr int horizontalPadding = 6;
constexpr int sectionSpacing = 4;
constexpr int itemSpacing = 8;
constexpr int minimumGap = 4;
constexpr int expandWidth = 10;
constexpr int iconSize = 18;
constexpr int textSpacing = 1;
constexpr double nameSize = 12;
constexpr double subtitleSize = 10;
constexpr double chevronSize = 9;
constexpr double moreSize = 15;
constexpr double cornerRadius = 6;
constexpr const char* separator = " \u00B7 ";

QToolButton* plainButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Tab reaches the button but a click does not give it the focus, so using the mouse leaves the
    // keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Too small for a frame inside: the focus shows as a filled rounded patch under the glyph.
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0px; }"
                       "QToolButton:focus { background: palette(mid);"
                       " border-radius: 4px; }"));
    return button;
}

}  // namespace

// The last three members build on one another: the layout is installed on processBox_, and
// processRows_ refers to that layout. They must stay declared in this order, because members are
// initialised in declaration order whatever this list says.
EntityRow::EntityRow(const RowCommands& commands, const PopoverEnvironment& environment,
                     QWidget* parent)
    : QWidget(parent),
      commands_(commands),
      environment_(environment),
      expand_(plainButton(this)),
      icon_(new QLabel(this)),
      name_(new ElidedLabel(this)),
      subtitle_(new ElidedLabel(this)),
      sparkline_(new Sparkline(this)),
      quit_(new QuitButton(false, this)),
      more_(plainButton(this)),
      status_(new StatusText(this)),
      memoryNote_(new WrappingLabel(this)),
      pause_(new PauseStatus(this)),
      confirmation_(new QuitConfirmation(this)),
      processBox_(new QWidget(this)),
      processLayout_(new QVBoxLayout(processBox_)),
      processRows_(*processLayout_) {
    expand_->setFixedWidth(expandWidth);
    QSizePolicy keepSpace = expand_->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);  // a row without processes keeps the gap
    expand_->setSizePolicy(keepSpace);
    // The click only asks for the opposite state. expanded_ stays as it is until present is called
    // with the new value, so the chevron and the process rows change together.
    connect(expand_, &QToolButton::clicked, this,
            [this] { emit expandedChangeRequested(!expanded_); });
    icon_->setFixedSize(iconSize, iconSize);
    name_->setFont(PopoverStyle::font(nameSize));
    subtitle_->setFont(PopoverStyle::font(subtitleSize));
    subtitle_->setColor(PopoverStyle::secondary(palette()));
    quit_->action = [this] { quitPressed(); };
    more_->setIcon(PopoverStyle::glyphIcon("ellipsis.circle", moreSize,
                                           palette().color(QPalette::WindowText)));
    more_->setIconSize(QSize(static_cast<int>(moreSize), static_cast<int>(moreSize)));
    connect(more_, &QToolButton::clicked, this, [this] { openMenu(); });
    // A button would take Up and Down as Shift+Tab and Tab; here they go between rows.
    for (QWidget* control : {static_cast<QWidget*>(expand_), static_cast<QWidget*>(quit_),
                             static_cast<QWidget*>(more_)})
        control->installEventFilter(this);

    auto* text = new QVBoxLayout;
    text->setSpacing(textSpacing);
    text->addWidget(name_);
    text->addWidget(subtitle_);

    auto* line = new QHBoxLayout;
    line->setSpacing(itemSpacing);
    line->addWidget(expand_);
    line->addWidget(icon_);
    // The texts alone have a stretch factor, so they take the spare width and give it up first,
    // while the controls after them stay at the right edge.
    line->addLayout(text, 1);
    line->addSpacing(minimumGap);
    line->addWidget(sparkline_);
    line->addWidget(quit_);
    line->addWidget(more_);

    status_->setContentsMargins(indent, 0, 0, 0);
    memoryNote_->setContentsMargins(indent, 0, 0, 0);
    memoryNote_->setFont(PopoverStyle::font(subtitleSize));
    memoryNote_->setColor(PopoverStyle::secondary(palette()));
    memoryNote_->hide();
    pause_->setContentsMargins(indent, 0, 0, 0);
    // The key is read when the button is pressed, not when the row is built, so it belongs to the
    // model presented last.
    pause_->resume = [this] { commands_.resumeApp(model_.entity.key); };
    confirmation_->setContentsMargins(indent, 0, 0, 0);
    connect(confirmation_, &QuitConfirmation::cancelled, this, &EntityRow::heightChanged);
    // The entity quit is the one in the model at the time of the answer, so processes that joined
    // or left while the question stood are accounted for. The force choice comes from the
    // question, not from the Alt key now.
    connect(confirmation_, &QuitConfirmation::confirmed, this, [this](bool force) {
        emit heightChanged();
        commands_.quit(model_.entity, force);
    });
    processLayout_->setContentsMargins(indent, 0, 0, 0);
    processLayout_->setSpacing(sectionSpacing);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding,
                               verticalPadding);
    column->setSpacing(sectionSpacing);
    column->addLayout(line);
    column->addWidget(status_);
    column->addWidget(memoryNote_);
    column->addWidget(pause_);
    column->addWidget(confirmation_);
    column->addWidget(processBox_);
    status_->hide();
    processBox_->hide();
}

// Compares against this row's own three controls, so a control of a process row below, or any
// other widget, gives none.
std::optional<EntityRow::LineControl> EntityRow::lineControlOf(const QWidget* widget) const {
    if (widget == expand_) return LineControl::expand;
    if (widget == quit_) return LineControl::quit;
    if (widget == more_) return LineControl::more;
    return std::nullopt;
}

// Falls back along the line from expand to quit to more: asking for expand on a row without
// processes gives quit, or more if quit is disabled. The last one is returned untested, so the
// result is never null.
QWidget* EntityRow::focusTarget(LineControl control) const {
    const auto takes = [](const QWidget* widget) {
        // isHidden asks whether the widget itself was hidden. isVisible would also be false while
        // a parent is not yet shown, and would skip controls that are about to appear.
        return !widget->isHidden() && widget->isEnabled();
    };
    if (control == LineControl::expand && takes(expand_)) return expand_;
    if (control != LineControl::more && takes(quit_)) return quit_;
    return more_;
}

bool EntityRow::isExpandable() const {
    // One live process alone adds nothing to the entity's own line; with finished processes to
    // account for, the row can open even then.
    return model_.entity.members.size() > 1 || FinishedProcessesRow::shows(model_.entity);
}

bool EntityRow::standsForSeveralProcesses() const {
    // An app counts as one thing however many processes it has. A lone executable with 4 processes
    // gets "4 processes" in its name and a question before quitting.
    return !model_.entity.isApp() && model_.entity.members.size() > 1;
}

Resource EntityRow::resource() const {
    return model_.resource;
}

// Holding captures the process rows now on screen. Letting go only clears the capture and redraws
// nothing; the live list returns with the next present.
void EntityRow::setHeld(bool held) {
    held_ = held;
    heldProcesses_.clear();
    if (held) holdShownProcesses();
}

void EntityRow::holdShownProcesses() {
    heldProcesses_.clear();
    // Taken from the rows in the layout, not from the model, so the capture has the order and the
    // cut-off the user actually sees.
    for (const ProcessRow* row : processRows())
        heldProcesses_.push_back(row->sample().process.identity);
}

void EntityRow::present(RowModel model, bool altDown, bool expanded) {
    model_ = std::move(model);
    // Refers to the stored model, since the parameter has just been moved from.
    const Entity& entity = model_.entity;
    altDown_ = altDown;
    // Compared before expanded_ is overwritten; the held case at the end needs to know whether
    // this call opened or closed the row.
    const bool expandedChanged = expanded != expanded_;
    expanded_ = expanded;
    // The tint behind the row is the only thing painted here by hand, so a repaint is requested
    // only when the alert starts or ends. The child widgets redraw themselves.
    if (model_.alerting != alerting_) {
        alerting_ = model_.alerting;
        update();
    }

    const QString name = DisplayText::sanitized(entity.displayName);
    // One row may stand for every process of an executable: it says how many.
    name_->setText(standsForSeveralProcesses()
                       ? name + QString::fromUtf8(separator) +
                             QString::number(entity.members.size()) + QStringLiteral(" processes")
                       : name);
    name_->setFont(PopoverStyle::font(nameSize, alerting_ ? QFont::DemiBold : QFont::Normal));
    subtitle_->setText(QString::fromStdString(subtitleText()));
    const QColor lineColor = alerting_ ? PopoverStyle::red() : PopoverStyle::accent(palette());
    sparkline_->setValues(sparklineValues(), sparklineLimit(), lineColor);
    quit_->setSubject(name);
    quit_->setState(altDown, ProcessActions::canAct(entity));
    more_->setAccessibleName(QStringLiteral("More actions for ") + name);
    more_->setToolTip(QStringLiteral("More actions"));

    presentExpandControl();
    presentIcon();
    presentStatus();
    presentMemoryNote();
    // Presenting the pause may show or hide its line, so visibility is compared before and after,
    // and the height is announced only on a real change.
    const bool pauseShown = !pause_->isHidden();
    pause_->present(model_.pause, environment_.shortTime);
    if (pauseShown != !pause_->isHidden()) emit heightChanged();
    presentConfirmation();
    // The user opened or closed the row while held: its processes show as they are now.
    if (held_ && expandedChanged) {
        // Dropping held_ for one call sends presentProcesses down its live path. The capture is
        // then taken again from the new rows; with the old one, the next present would bring back
        // the list from before the click.
        held_ = false;
        presentProcesses();
        held_ = true;
        holdShownProcesses();
        return;
    }
    presentProcesses();
}

void EntityRow::quitPressed() {
    // Several processes go only after the user has seen how many.
    if (standsForSeveralProcesses()) {
        // Pressing quit again while the question stands only refreshes its count and force. The
        // height is announced the first time, when the question appears.
        const bool wasAsking = confirmation_->force().has_value();
        confirmation_->ask(DisplayText::sanitized(model_.entity.displayName),
                           model_.entity.members.size(), altDown_);
        if (!wasAsking) emit heightChanged();
        return;
    }
    // A single process, or an app, goes at once; Alt held as of the last present makes it a forced
    // quit.
    commands_.quit(model_.entity, altDown_);
}

// A question still asked follows the row's count; it goes when the row no longer stands for
// several processes.
void EntityRow::presentConfirmation() {
    const std::optional<bool> force = confirmation_->force();
    if (!force) return;
    if (standsForSeveralProcesses()) {
        // Passes on the force chosen when the question was asked, not altDown_, so releasing Alt
        // while reading does not turn a forced quit into a polite one.
        confirmation_->ask(DisplayText::sanitized(model_.entity.displayName),
                           model_.entity.members.size(), *force);
        return;
    }
    confirmation_->dismiss();
    emit heightChanged();
}

const QLabel* EntityRow::confirmation() const {
    return confirmation_->force() ? &confirmation_->question() : nullptr;
}

void EntityRow::presentExpandControl() {
    if (!isExpandable()) {
        // Hiding keeps the button's width through its size policy, so the icons of all rows stay
        // in one column.
        expand_->hide();
        return;
    }
    const QColor ink = PopoverStyle::secondary(palette());
    expand_->setIcon(
        PopoverStyle::glyphIcon(expanded_ ? "chevron.down" : "chevron.right", chevronSize, ink));
    expand_->setIconSize(QSize(expandWidth, static_cast<int>(chevronSize)));
    expand_->setAccessibleName(expanded_ ? QStringLiteral("Hide processes")
                                         : QStringLiteral("Show processes"));
    expand_->show();
}

void EntityRow::presentIcon() {
    // The prefix keeps a path from ever equalling the key for lone processes. With an unchanged
    // key the lookup and the scaling are skipped, as present runs for every new model.
    const QString key =
        model_.entity.bundlePath
            ? QStringLiteral("app:") + QString::fromStdString(*model_.entity.bundlePath)
            : QStringLiteral("terminal");
    if (key == iconKey_) return;
    iconKey_ = key;
    const QIcon icon = model_.entity.bundlePath
                           ? environment_.icons->icon(*model_.entity.bundlePath)
                           : environment_.icons->terminal();
    icon_->setPixmap(icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
}

void EntityRow::presentStatus() {
    if (!model_.status) {
        status_->hide();
        return;
    }
    status_->setStatus(*model_.status);
    status_->show();
}

void EntityRow::presentMemoryNote() {
    const std::optional<std::string> note = memoryNoteText();
    if (note) memoryNote_->setText(QString::fromStdString(*note));
    // The left side says whether a note is wanted, the right whether one shows. When they agree
    // nothing moves, so new text in a note already visible announces no height change.
    if (note.has_value() == !memoryNote_->isHidden()) return;
    memoryNote_->setVisible(note.has_value());
    emit heightChanged();
}

const WrappingLabel* EntityRow::memoryNote() const {
    return memoryNote_->isHidden() ? nullptr : memoryNote_;
}

// Walks the captured identities instead of the live members. With A, B, C held, B ended and D new,
// the rows stay A, B, C with B disabled, and D waits until the hold ends or the user opens or
// closes the row.
void EntityRow::presentHeldProcesses() {
    // Points into the stored model's members, which must not change during this call.
    std::unordered_map<ProcessIdentity, const ProcessSample*> live;
    for (const ProcessSample& member : model_.entity.members)
        live.emplace(member.process.identity, &member);
    std::size_t index = 0;
    for (const ProcessIdentity& identity : heldProcesses_) {
        const auto found = live.find(identity);
        if (found != live.end()) {
            ProcessRow* row = processRows_.place(identity, index++, [this] {
                return new ProcessRow(commands_, environment_, processBox_);
            });
            const auto status = model_.processStatus.find(found->second->process.pid());
            // A process missing from one sample can be back in the next; its row was disabled in
            // between and has to be enabled again.
            row->setEnabled(true);
            row->present(model_.entity.key, *found->second, altDown_,
                         status == model_.processStatus.end() ? std::nullopt
                                                              : std::optional(status->second));
        } else if (ProcessRow* gone = processRows_.find(identity)) {
            // The ended process's existing row is placed again in its old position, so that
            // dropUnplaced below does not remove it and the rows under it do not move up beneath
            // the pointer.
            processRows_.place(identity, index++, [gone] { return gone; })->setEnabled(false);
        }
    }
    processRows_.dropUnplaced();
}

void EntityRow::presentProcesses() {
    if (held_) {
        presentHeldProcesses();
        return;
    }
    // A closed row asks for 0 process rows, so dropUnplaced then clears those left from when it
    // was open. An open one shows the first maxProcessRows members in the model's order.
    const std::size_t count =
        expanded_ ? std::min(model_.entity.members.size(), maxProcessRows) : 0;
    for (std::size_t index = 0; index < count; ++index) {
        const ProcessSample& member = model_.entity.members[index];
        ProcessRow* row = processRows_.place(member.process.identity, index, [this] {
            return new ProcessRow(commands_, environment_, processBox_);
        });
        const auto status = model_.processStatus.find(member.process.pid());
        row->present(
            model_.entity.key, member, altDown_,
            status == model_.processStatus.end() ? std::nullopt : std::optional(status->second));
    }
    // A process that ended, or a row closed, goes without a word.
    processRows_.dropUnplaced();
    presentFinishedRow();
    // An empty box is hidden so that the column spends neither its height nor the spacing before
    // it.
    processBox_->setVisible(!processRows_.empty() || finishedRow() != nullptr);
}

// Last, so that the lines above it and it add up to the row's figure.
void EntityRow::presentFinishedRow() {
    if (!expanded_ || !FinishedProcessesRow::shows(model_.entity)) {
        if (finishedRow_) finishedRow_->hide();
        return;
    }
    // Created on first need and afterwards only hidden, so rows that never have finished processes
    // to show do not carry the widget.
    if (!finishedRow_) finishedRow_ = new FinishedProcessesRow(processBox_);
    finishedRow_->present(model_.entity);
    if (processLayout_->indexOf(finishedRow_) != processLayout_->count() - 1) {
        // Process rows added since the last pass may stand below it; taking it out and adding it
        // again moves it back to the end.
        processLayout_->removeWidget(finishedRow_);
        processLayout_->addWidget(finishedRow_);
    }
    finishedRow_->show();
}

const FinishedProcessesRow* EntityRow::finishedRow() const {
    return finishedRow_ && !finishedRow_->isHidden() ? finishedRow_ : nullptr;
}

std::vector<ProcessRow*> EntityRow::processRows() const {
    std::vector<ProcessRow*> rows;
    for (int index = 0; index < processLayout_->count(); ++index) {
        // The layout can also hold the line for finished processes, which the cast leaves out. The
        // rows come in screen order, which the capture for a held row depends on.
        if (auto* row = dynamic_cast<ProcessRow*>(processLayout_->itemAt(index)->widget()))
            rows.push_back(row);
    }
    return rows;
}

std::string EntityRow::subtitleText() const {
    const Resource shown = resource();
    std::string text = Formatting::value(model_.entity.value(shown), shown);
    if (shown == Resource::memory) {
        // The bowl is named only beside a memory figure, and only when it differs from the regular
        // one.
        if (model_.bowl != Bowl::regular) text += separator + displayName(model_.bowl) + " bowl";
    }
    // Empty without a breach, and possibly with one; then neither the separator nor the resource's
    // name is added, so the subtitle never ends in a dangling dot.
    const std::string over = model_.breach ? PopoverTexts::overText(*model_.breach) : std::string();
    if (!over.empty()) {
        text += separator;
        // A breach of another resource names it, so a figure never reads as what is over.
        if (model_.breach->key.resource != shown) text += resourceWord(model_.breach->key.resource);
        text += over;
    }
    return text;
}

bool EntityRow::overMemoryLimitUnjudged() const {
    if (model_.memoryStrained) return false;
    // The threshold is a share of physical memory: 0.25 on a 16 GB machine gives 4 GB, and an
    // entity at exactly 4 GB is already over. An infinite threshold, a bowl without a limit, never
    // counts as exceeded.
    const double limit =
        model_.limits.memory.threshold * static_cast<double>(environment_.physicalMemory);
    return std::isfinite(limit) && static_cast<double>(model_.entity.memoryBytes) >= limit;
}

std::optional<std::string> EntityRow::memoryNoteText() const {
    if (!overMemoryLimitUnjudged()) return std::nullopt;
    return "Over its bowl; no bark while memory is plentiful";
}

std::vector<double> EntityRow::sparklineValues() const {
    return model_.series;
}

std::optional<double> EntityRow::sparklineLimit() const {
    const Resource shown = resource();
    // A runaway CPU breach gets no line whatever the strain, and other rows get one only while the
    // model says strained.
    if (shown == Resource::cpu && model_.breach && model_.breach->reason == BreachReason::runaway)
        return std::nullopt;
    if (!model_.strained) return std::nullopt;
    const double line = model_.limits.thresholdValue(shown, environment_.physicalMemory);
    // A bottomless bowl has no line to draw.
    if (!std::isfinite(line)) return std::nullopt;
    return line;
}

bool EntityRow::isDiskHog() const {
    // Goes by the breach, not by the resource the row shows, so an entity breaching on disk counts
    // even while the list is sorted by CPU.
    return model_.breach && model_.breach->key.resource == Resource::disk;
}

bool EntityRow::offersPauses() const {
    return model_.pause.canPause && ProcessActions::canAct(model_.entity);
}

// For a disk hog, letting others go first comes right after the snoozes: it is what gives the
// disk back to the rest of the desktop without stopping the app.
std::unique_ptr<QMenu> EntityRow::makeMenu() const {
    // The menu has no parent, so the returned pointer alone owns it and the caller must keep it
    // for as long as it is open.
    auto menu = std::make_unique<QMenu>();
    addSnoozeItems(*menu);
    menu->addSeparator();
    const bool yieldFirst = isDiskHog() && offersPauses();
    if (yieldFirst) {
        addYieldItems(*menu);
        menu->addSeparator();
    }
    addIgnoreItems(*menu);
    menu->addSeparator();
    if (offersPauses()) {
        addPauseItem(*menu);
        // The same flag guards both places, so the yield items appear once: ahead of the ignore
        // items for a disk hog, otherwise after the pause.
        if (!yieldFirst) addYieldItems(*menu);
        menu->addSeparator();
    }
    addBowlMenu(*menu);
    return menu;
}

void EntityRow::addSnoozeItems(QMenu& menu) const {
    const EntityKey key = model_.entity.key;
    for (const SnoozeDuration duration : allSnoozeDurations) {
        const std::string_view name = displayName(duration);
        const QString title = QStringLiteral("Snooze ") +
                              QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        menu.addAction(title,
                       [snooze = commands_.snooze, key, duration] { snooze(key, duration); });
    }
}

void EntityRow::addIgnoreItems(QMenu& menu) const {
    const EntityKey key = model_.entity.key;
    menu.addAction(QStringLiteral("Ignore for now"),
                   [ignore = commands_.ignore, entity = model_.entity] { ignore(entity); });
    menu.addAction(QStringLiteral("Always ignore"),
                   [alwaysIgnore = commands_.alwaysIgnore, key] { alwaysIgnore(key); });
}

void EntityRow::addBowlMenu(QMenu& menu) const {
    const EntityKey key = model_.entity.key;
    QMenu* bowls = menu.addMenu(QStringLiteral("Bowl size"));
    for (const Bowl bowl : allBowls) {
        // The labels are worked out from sharedLimits, while the row's own limits drive the memory
        // note and the sparkline's line.
        const std::string title =
            Formatting::bowl(bowl, model_.sharedLimits, altDown_, environment_.physicalMemory);
        QAction* action =
            bowls->addAction(QString::fromStdString(title),
                             [setBowl = commands_.setBowl, key, bowl] { setBowl(bowl, key); });
        action->setCheckable(true);
        action->setChecked(bowl == model_.bowl);
    }
}

// "Pause" with its lengths, or "Resume".
void EntityRow::addPauseItem(QMenu& menu) const {
    if (model_.pause.paused) {
        menu.addAction(QStringLiteral("Resume"),
                       [resume = commands_.resumeApp, key = model_.entity.key] { resume(key); });
        return;
    }
    QMenu* pause = menu.addMenu(QStringLiteral("Pause"));
    for (const PauseChoice& choice : pauseChoices) {
        // A length is passed on in seconds, 1800 for half an hour; the choice without one passes
        // an empty value, meaning until the user resumes.
        pause->addAction(QString::fromUtf8(choice.title),
                         [pauseApp = commands_.pauseApp, entity = model_.entity,
                          seconds = choice.seconds] { pauseApp(entity, seconds); });
    }
}

// "Let others go first" (or its undoing); for a disk hog, why it cannot share the disk.
void EntityRow::addYieldItems(QMenu& menu) const {
    const EntityKey key = model_.entity.key;
    // The three states exclude one another: an offer to start, an offer to stop, or a disabled
    // line that only informs because there is nothing left to choose.
    switch (model_.pause.yield) {
        case YieldState::none:
            menu.addAction(
                QStringLiteral("Let others go first"),
                [yield = commands_.letOthersGoFirst, entity = model_.entity] { yield(entity); });
            break;
        case YieldState::undoable:
            menu.addAction(QStringLiteral("Stop letting others go first"),
                           [stop = commands_.stopLettingOthersGoFirst, key] { stop(key); });
            break;
        case YieldState::untilRestart:
            // Its user cannot raise a process's priority again.
            menu.addAction(QStringLiteral("Letting others go first until it restarts"))
                ->setEnabled(false);
            break;
    }
    // Checked apart from the yield state, so the explanation can follow any of the three items
    // above, but only when the breach is about the disk.
    if (isDiskHog() && !model_.pause.sharesDiskTime)
        menu.addAction(QString::fromUtf8(noDiskSharingLine))->setEnabled(false);
}

void EntityRow::openMenu() {
    const std::unique_ptr<QMenu> menu = makeMenu();
    // The row may go while the menu is open (its app quit); the menu is not its child.
    menu->exec(more_->mapToGlobal(QPoint(0, more_->height())));
}

bool EntityRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Sends 1 for down and -1 for up and swallows the key press, so the button does not
            // move the focus itself as well. Other keys, such as Space to press the button, go on
            // as usual.
            emit arrowPressed(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntityRow::paintEvent(QPaintEvent*) {
    // A row that is not alerting paints nothing of its own. The tint is drawn before the child
    // widgets, so it lies behind the texts and controls.
    if (!alerting_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = PopoverStyle::red();
    tint.setAlphaF(static_cast<float>(PopoverStyle::alertTintOpacity));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, tint);
}

}  // namespace yipp
