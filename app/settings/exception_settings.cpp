/*
 * Shows three lists read from the settings store, for larger bowls, ignored entries and snoozes,
 * and a button that asks before it forgets learned usage. A row's control writes only to the
 * store; the notifier then names the changed field and settingChanged refills or retitles just the
 * list concerned. Each refill throws away the old rows, builds new ones in sorted order and is
 * followed by a fresh tab order. The Alt monitor runs between show and hide, and its changes
 * rewrite the bowl titles in place.
 */
#include "app/settings/exception_settings.hpp"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/coordination/settings_notifier.hpp"
#include "app/desktop/time/clock_text.hpp"
#include "app/dog/plain_tooltip.hpp"
#include "app/settings/confirmation_box.hpp"
#include "app/settings/settings_style.hpp"
#include "app/text/formatting.hpp"
#include "app/widgets/middle_elided_label.hpp"
#include "app/widgets/tab_order.hpp"

namespace yipp {

namespace {

// Fixes the width the closed picker asks for, so the longer titles shown while Alt is held do not
// widen the row.
constexpr int bowlPickerCharacters = 24;

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// Plain string order on Unicode scalar values of the canonically composed text. UTF-8 bytes
// compare in scalar order, so the composed bytes serve as the sort key.
std::string sortKey(const std::string& label) {
    // An "é" stored as e plus U+0301 and one stored as U+00E9 both become the bytes C3 A9, so the
    // two spellings sort as one label.
    return QString::fromStdString(label).normalized(QString::NormalizationForm_C).toStdString();
}

// Stands in for the rows of an empty list. It is added to the same layout as the rows, so the next
// clear() takes it out like any row.
QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    SettingsStyle::makeSecondary(label);
    label->setWordWrap(true);
    label->setObjectName("emptyText");
    return label;
}

// Takes every row out of a section. A row may be the sender of the change that led here, so
// it is only hidden now and deleted once its signal has returned.
void clear(QVBoxLayout* rows) {
    // takeAt hands over the layout item and returns null once the layout is empty, which ends the
    // loop.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // The old row lives on until the event loop deletes it, so it gives up its name and a
            // search for rows finds only the new ones.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        // Deleting the item frees only the layout's wrapper; the widget belongs to its parent and
        // goes through deleteLater above.
        delete item;
    }
}

}  // namespace

// The sections must exist before rebuild() runs, because the fill methods write straight into the
// three row layouts.
ExceptionSettings::ExceptionSettings(const SettingsServices& services, QWidget* parent)
    : QWidget(parent),
      settings_(services.settings),
      forgetUsual_(services.forgetUsual),
      notifier_(new SettingsNotifier(services.settings, this)),
      altKey_(new AltKeyMonitor(services.timers, services.altHeld, this)),
      physicalMemory_(services.physicalMemory),
      confirm_(services.confirm),
      appName_(services.appName),
      processName_(services.processName) {
    // With a fallback in place, askToForget can call confirm_ without checking it.
    if (!confirm_) confirm_ = showConfirmationBox;
    auto* layout = new QVBoxLayout(this);
    bowlRows_ = addSection(layout, "Bigger bowls", "bowlRows");
    // addSection returns the layout inside the frame, so parentWidget() is the frame. Its tooltip
    // appears wherever the widget under the pointer has none of its own.
    bowlRows_->parentWidget()->setToolTip("Hold Alt to see memory limits");
    ignoredRows_ = addSection(layout, "Always ignored", "ignoredRows");
    snoozedRows_ = addSection(layout, "Snoozed", "snoozedRows");
    layout->addWidget(makeForgetSection());
    layout->addStretch();

    connect(notifier_, &SettingsNotifier::changed, this, &ExceptionSettings::settingChanged);
    connect(altKey_, &AltKeyMonitor::altDownChanged, this, &ExceptionSettings::updateBowlTitles);
    rebuild();
}

// Either lookup may be an empty function or may not know the key; both cases fall through to a
// name taken from the payload.
std::string ExceptionSettings::label(const EntityKey& key, const AppNameLookup& appName,
                                     const ProcessNameLookup& processName) {
    if (key.isApp()) {
        if (appName) {
            if (std::optional<std::string> name = appName(key.payload())) return *name;
        }
        return key.payload();
    }
    // An executable goes by the name the popover gives it; its path is the row's second line.
    if (processName) {
        if (std::optional<std::string> name = processName(key.payload())) return *name;
    }
    // "/usr/bin/foo" gives "foo", and a path without a slash is used whole. A path ending in a
    // slash would leave an empty name, so it too is shown whole.
    const std::string& path = key.payload();
    const std::size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.empty() ? path : file;
}

// Each label is worked out once, before sorting, so the comparison never calls the lookups.
std::vector<EntityKey> ExceptionSettings::sortedByLabel(std::vector<EntityKey> keys,
                                                        const AppNameLookup& appName,
                                                        const ProcessNameLookup& processName) {
    std::vector<std::pair<std::string, EntityKey>> labelled;
    labelled.reserve(keys.size());
    // std::move is only a cast here: the key is moved from inside emplace_back, after label() has
    // read it, whichever argument is evaluated first.
    for (EntityKey& key : keys)
        labelled.emplace_back(sortKey(label(key, appName, processName)), std::move(key));
    std::sort(labelled.begin(), labelled.end(), [](const auto& a, const auto& b) {
        // Equal labels fall back to the key itself, only so the order does not flicker.
        if (a.first != b.first) return a.first < b.first;
        return a.second.payload() < b.second.payload();
    });
    std::vector<EntityKey> sorted;
    sorted.reserve(labelled.size());
    for (auto& entry : labelled) sorted.push_back(std::move(entry.second));
    return sorted;
}

// Takes the locale's own long format and trims it, so the order of day, month and year stays the
// locale's. "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" and then "MMM d, yyyy".
QString ExceptionSettings::untilText(Date date, const QLocale& locale) {
    // The long date without its weekday and with short month names, as "Mar 5, 2025".
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // The pattern also takes the comma or full stop and the spaces after the weekday. Where the
    // weekday comes last, a space may be left at the end, which trimmed() removes below.
    dateFormat.remove(QRegularExpression(QStringLiteral("dddd[,.]?\\s*")));
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // The result is in local time, so both the day and the hour follow the user's time zone.
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds() * 1000));
    return "until " + locale.toString(when.date(), dateFormat.trimmed()) + " " +
           ClockText::shortTime(when.time(), locale);
}

// Returns the layout inside the frame, not the one holding the title, so clearing a section leaves
// its headline alone. The object name goes to the frame, which is also the parent of the rows.
QVBoxLayout* ExceptionSettings::addSection(QVBoxLayout* layout, const QString& header,
                                           const char* name) {
    auto* section = new QWidget(this);
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(header, section);
    SettingsStyle::makeHeadline(title);
    auto* frame = new QFrame(section);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(frame);
    sectionLayout->addWidget(title);
    sectionLayout->addWidget(frame);
    layout->addWidget(section);
    return rows;
}

QWidget* ExceptionSettings::makeForgetSection() {
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(frame);
    auto* forget = new QPushButton("Forget what's usual…", frame);
    forget->setObjectName("forgetUsual");
    connect(forget, &QPushButton::clicked, this, &ExceptionSettings::askToForget);
    layout->addWidget(forget);
    layout->addStretch();
    return frame;
}

// Only the list that changed is rebuilt, so an open bowl picker survives unrelated changes.
void ExceptionSettings::settingChanged(SettingsField field) {
    // Bowl titles are made from the limits, so a change of limits only rewrites their text and
    // keeps the pickers.
    switch (field) {
        case SettingsField::bowls:
            fillBowls();
            break;
        case SettingsField::limitsSetting:
            updateBowlTitles();
            break;
        case SettingsField::ignoreList:
            fillIgnored();
            break;
        case SettingsField::snoozes:
            fillSnoozed();
            break;
        default:
            break;
    }
    // Qt tabs through widgets in the order they were made, so refilled rows would otherwise come
    // after controls that stand below them.
    orderTabsAsLaidOut(this);
}

void ExceptionSettings::rebuild() {
    fillBowls();
    fillIgnored();
    fillSnoozed();
    orderTabsAsLaidOut(this);
}

// Returns the row so that the caller can append its own controls to the horizontal layout. The
// text takes all the spare width, which keeps those controls at the right edge; shortened text can
// be read whole in the tooltip.
QWidget* ExceptionSettings::makeRow(QVBoxLayout* section, const EntityKey& key) {
    auto* row = new QWidget(section->parentWidget());
    row->setObjectName("exceptionRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new MiddleElidedLabel(qtext(label(key, appName_, processName_)), row);
    name->setObjectName("rowLabel");
    name->setToolTip(plainToolTip(qtext(key.payload())));
    if (key.isApp()) {
        layout->addWidget(name, 1);
    } else {
        auto* path = new MiddleElidedLabel(qtext(key.payload()), row);
        path->setObjectName("rowPath");
        path->setToolTip(plainToolTip(qtext(key.payload())));
        SettingsStyle::makeSecondary(path);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        lines->addWidget(name);
        lines->addWidget(path);
        layout->addLayout(lines, 1);
    }
    section->addWidget(row);
    return row;
}

void ExceptionSettings::fillBowls() {
    clear(bowlRows_);
    // These pointers belong to the rows just cleared, which will be deleted, so updateBowlTitles
    // must not reach them. This has to happen before the early return too.
    bowlPickers_.clear();
    if (settings_->bowls().empty()) {
        bowlRows_->addWidget(secondaryLabel(
            "Every app eats from the regular bowl. Pick a bigger one from an app's ⋯ menu.",
            bowlRows_->parentWidget()));
        return;
    }
    std::vector<EntityKey> keys;
    for (const auto& entry : settings_->bowls()) keys.push_back(entry.first);
    for (const EntityKey& key : sortedByLabel(std::move(keys), appName_, processName_)) {
        QWidget* row = makeRow(bowlRows_, key);
        row->setToolTip(plainToolTip(qtext(key.payload())));
        auto* picker = new QComboBox(row);
        // Sized for the short names; the open list shows the long ones whole.
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(bowlPickerCharacters);
        picker->setAccessibleName(qtext(label(key, appName_, processName_)));
        // Items start with blank text and carry the bowl's name as data; updateBowlTitles writes
        // the visible text once all pickers exist.
        for (Bowl bowl : allBowls) picker->addItem(QString(), qtext(std::string(toString(bowl))));
        // The enum value serves as the item index, so allBowls must list the bowls in enum order
        // from zero. The index is set before the signal is connected, so filling the list writes
        // nothing to the store.
        picker->setCurrentIndex(static_cast<int>(settings_->bowl(key)));
        // The key is captured by copy because the sorted list is gone by the time the user picks.
        // Items are never removed, so the index stays within allBowls.
        connect(picker, &QComboBox::currentIndexChanged, this, [this, key](int index) {
            settings_->setBowl(allBowls[static_cast<std::size_t>(index)], key);
        });
        row->layout()->addWidget(picker);
        bowlPickers_.push_back(picker);
    }
    updateBowlTitles();
}

// Changing an item's text leaves the current index alone, so no bowl is written back while Alt is
// pressed or released.
void ExceptionSettings::updateBowlTitles() {
    const Limits limits = settings_->limits();
    for (QComboBox* picker : bowlPickers_) {
        for (std::size_t i = 0; i < allBowls.size(); ++i) {
            picker->setItemText(static_cast<int>(i),
                                qtext(Formatting::bowl(allBowls[i], limits, altKey_->isAltDown(),
                                                       physicalMemory_)));
        }
    }
}

void ExceptionSettings::fillIgnored() {
    clear(ignoredRows_);
    if (settings_->ignoreList().empty()) {
        ignoredRows_->addWidget(
            secondaryLabel("Nothing ignored yet.", ignoredRows_->parentWidget()));
        return;
    }
    std::vector<EntityKey> keys(settings_->ignoreList().begin(), settings_->ignoreList().end());
    for (const EntityKey& key : sortedByLabel(std::move(keys), appName_, processName_)) {
        QWidget* row = makeRow(ignoredRows_, key);
        auto* remove = new QPushButton("Remove", row);
        // Every button reads "Remove", so the label is added for screen readers to tell them
        // apart.
        remove->setAccessibleName("Remove " + qtext(label(key, appName_, processName_)) +
                                  " from the ignored");
        connect(remove, &QPushButton::clicked, this,
                [this, key] { settings_->removeFromIgnoreList(key); });
        row->layout()->addWidget(remove);
    }
}

void ExceptionSettings::fillSnoozed() {
    clear(snoozedRows_);
    if (settings_->snoozes().empty()) {
        snoozedRows_->addWidget(
            secondaryLabel("No snoozes right now.", snoozedRows_->parentWidget()));
        return;
    }
    // Copied out so the entries can be sorted by end time, soonest first; equal times fall back to
    // the payload, which keeps the order steady.
    std::vector<std::pair<EntityKey, Date>> snoozes(settings_->snoozes().begin(),
                                                    settings_->snoozes().end());
    std::sort(snoozes.begin(), snoozes.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second < b.second;
        return a.first.payload() < b.first.payload();
    });
    for (const auto& [key, until] : snoozes) {
        QWidget* row = makeRow(snoozedRows_, key);
        auto* end = new QLabel(untilText(until, locale()), row);
        end->setObjectName("untilText");
        SettingsStyle::makeSecondary(end);
        auto* cancel = new QPushButton("Cancel", row);
        cancel->setAccessibleName("Cancel the snooze of " +
                                  qtext(label(key, appName_, processName_)));
        // Copies the key, since the local list it comes from ends with this method.
        connect(cancel, &QPushButton::clicked, this, [this, key] { settings_->cancelSnooze(key); });
        row->layout()->addWidget(end);
        row->layout()->addWidget(cancel);
    }
}

void ExceptionSettings::askToForget() {
    // Further clicks are ignored while a question is open. The flag is cleared only by the answer,
    // so a prompt has to call back on refusal as well, or the button stays without effect.
    if (confirmingForget_) return;
    confirmingForget_ = true;
    const Confirmation question{
        .title = "Forget what's usual for every app?",
        .message = "The dog relearns each app's usual usage over the next few hours.",
        .destructiveAction = "Forget",
    };
    // The answer may arrive after this page is destroyed; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<ExceptionSettings> self(this);
    confirm_(this, question, [self](bool confirmed) {
        if (self == nullptr) return;
        self->confirmingForget_ = false;
        if (confirmed && self->forgetUsual_) self->forgetUsual_();
    });
}

void ExceptionSettings::showEvent(QShowEvent* event) {
    altKey_->start();
    // Moving into the window's scroll area put the rows' controls back in making order.
    orderTabsAsLaidOut(this);
    QWidget::showEvent(event);
}

void ExceptionSettings::hideEvent(QHideEvent* event) {
    altKey_->stop();
    QWidget::hideEvent(event);
}

void ExceptionSettings::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        // The end times sit in the labels as finished text, so a new locale shows only after the
        // rows are made again.
        fillSnoozed();
        orderTabsAsLaidOut(this);
    }
    QWidget::changeEvent(event);
}

}  // namespace yipp
