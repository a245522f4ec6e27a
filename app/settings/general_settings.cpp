/*
 * Builds the general settings page: sensitivity with its detailed limits, patrol pace, popover
 * rows, sound, launch at login and the history section. Controls write to the settings store, and
 * the notifier's change signal leads back to refresh, which updates just the controls of that
 * field with their signals blocked, so showing a value never stores it again. Launch at login
 * stands apart: its state is read from the autostart service after each toggle and whenever the
 * window becomes active. The Alt monitor runs while the page is shown and adds seconds to the pace
 * heading.
 */
#include "app/settings/general_settings.hpp"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/coordination/settings_notifier.hpp"
#include "app/settings/history_settings.hpp"
#include "app/settings/settings_style.hpp"
#include "app/widgets/wheel_guard.hpp"

namespace yipp {

namespace {

constexpr double bytesPerGB = 1073741824.0;  // 2^30
// Passed as maxStored where a limit has no ceiling, since std::min then leaves the value as it is.
constexpr double infinity = std::numeric_limits<double>::infinity();

// A string view need not end in a null character, so its length is passed along.
QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// Returns a reference into the caller's Limits, so the same switch serves reading and writing. The
// reference is good only as long as that object lives.
double& partOf(Limits& limits, GeneralSettings::LimitPart part) {
    switch (part) {
        case GeneralSettings::LimitPart::cpuThreshold:
            return limits.cpu.threshold;
        case GeneralSettings::LimitPart::cpuWindow:
            return limits.cpu.window;
        case GeneralSettings::LimitPart::memoryThreshold:
            return limits.memory.threshold;
        case GeneralSettings::LimitPart::memoryWindow:
            return limits.memory.window;
        case GeneralSettings::LimitPart::diskThreshold:
            return limits.disk.threshold;
        case GeneralSettings::LimitPart::diskWindow:
            return limits.disk.window;
    }
    // Reached only by a value outside the enum; it gives every path a valid reference to return.
    return limits.cpu.threshold;
}

// A slider between two end labels, stepping by one.
QWidget* sliderRow(QSlider* slider, int maximum, const QString& left, const QString& right,
                   QWidget* parent) {
    slider->setOrientation(Qt::Horizontal);
    // Positions run from 0 to maximum, so a maximum of 4 gives five stops.
    slider->setRange(0, maximum);
    slider->setSingleStep(1);
    // Qt's default page step of 10 would jump from one end to the other on these short ranges.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    WheelGuard::guard(slider);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* leftLabel = new QLabel(left, row);
    auto* rightLabel = new QLabel(right, row);
    SettingsStyle::makeSecondary(leftLabel);
    SettingsStyle::makeSecondary(rightLabel);
    layout->addWidget(leftLabel);
    // Adding the slider to this layout makes the row its parent, whatever parent it was created
    // with.
    layout->addWidget(slider, 1);
    layout->addWidget(rightLabel);
    return row;
}

// A caption under limits that count only while the machine is strained.
QLabel* strainNote(const char* name, const char* text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setObjectName(name);
    note->setWordWrap(true);
    SettingsStyle::makeCaption(note);
    return note;
}

// The layout installs itself on the box and is owned by it, so callers reach it through
// box->layout().
QGroupBox* section(QWidget* parent) {
    auto* box = new QGroupBox(parent);
    new QVBoxLayout(box);
    return box;
}

}  // namespace

// Pairs the names with the store's intervals in reverse, so the last choice is Snoozy. With four
// choices, i = 0 takes choices[3] and i = 3 takes choices[0]; fewer than four would index out of
// range. The slider position is an index into this table, so its order is also the order on
// screen.
const std::array<GeneralSettings::Pace, 4>& GeneralSettings::paces() {
    static const std::array<Pace, 4> table = [] {
        constexpr std::array<std::string_view, 4> names{"Snoozy", "Laid-back", "Eager", "Zoomies"};
        const auto& choices = SettingsStore::pollIntervalChoices;
        std::array<Pace, 4> built{};
        for (std::size_t i = 0; i < built.size(); ++i) {
            built[i] = Pace{choices[choices.size() - 1 - i], names[i]};
        }
        return built;
    }();
    return table;
}

// fractionPerGB_ is the share of physical memory that one GB makes up: with 16 GB it is 1/16 =
// 0.0625, so a stored limit of 0.25 shows as 4 GB. It must be set before the sections are built,
// because the memory field copies it as its scale.
GeneralSettings::GeneralSettings(const SettingsServices& services, QWidget* parent)
    : QWidget(parent),
      settings_(services.settings),
      notifier_(new SettingsNotifier(services.settings, this)),
      autostart_(services.autostart),
      openUrl_(services.openUrl),
      altKey_(new AltKeyMonitor(services.timers, services.altHeld, this)),
      fractionPerGB_(bytesPerGB / static_cast<double>(services.physicalMemory)) {
    if (!openUrl_) openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeSensitivitySection());
    layout->addWidget(makeHabitsSection());
    layout->addWidget(new HistorySettings(services, this));
    layout->addStretch();

    connect(notifier_, &SettingsNotifier::changed, this, &GeneralSettings::refresh);
    connect(altKey_, &AltKeyMonitor::altDownChanged, this, &GeneralSettings::refreshPace);
    // The controls are created without their stored values and get them here, once all of them
    // exist.
    refreshAll();
    // Launch at login is not a field of the settings store, so refreshAll does not cover it.
    syncLaunchAtLogin();
}

GeneralSettings::~GeneralSettings() = default;

QWidget* GeneralSettings::makeSensitivitySection() {
    QGroupBox* box = section(this);
    sensitivityHeading_ = new QLabel(box);
    sensitivityHeading_->setObjectName("sensitivityHeading");
    SettingsStyle::makeHeadline(sensitivityHeading_);
    sensitivitySlider_ = new QSlider(box);
    sensitivitySlider_->setObjectName("sensitivitySlider");
    sensitivitySlider_->setAccessibleName("Sensitivity");
    // This connection is already live when sliderRow sets the range below. The slider starts at 0,
    // which lies inside 0 to 4, so setting the range changes no value and stores nothing.
    connect(sensitivitySlider_, &QSlider::valueChanged, this, [this](int position) {
        // The slider position is the preset's code; a position without a preset counts as
        // balanced. Moving the knob replaces custom limits with the preset's.
        const Sensitivity preset = sensitivityFromCode(position).value_or(Sensitivity::balanced);
        settings_->setLimitsSetting(LimitsSetting::preset(preset));
    });

    advancedToggle_ = new QToolButton(box);
    advancedToggle_->setObjectName("advancedToggle");
    advancedToggle_->setText("Advanced");
    advancedToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advancedToggle_->setArrowType(Qt::RightArrow);
    advancedToggle_->setAutoRaise(true);
    auto* advanced = new QWidget(box);
    advanced->setObjectName("advancedLimits");
    addLimitFields(advanced);
    advanced->setVisible(false);
    // Not a checkable button: a pressed-in look would not read as a disclosure.
    connect(advancedToggle_, &QToolButton::clicked, this, [this, advanced] {
        // isVisibleTo asks whether the panel would show if the page did, so the answer is right
        // even while the page itself is hidden.
        const bool open = !advanced->isVisibleTo(this);
        advancedToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        advanced->setVisible(open);
    });

    box->layout()->addWidget(sensitivityHeading_);
    box->layout()->addWidget(sliderRow(sensitivitySlider_, 4, "Chill", "Paranoid", box));
    box->layout()->addWidget(advancedToggle_);
    box->layout()->addWidget(advanced);
    return box;
}

void GeneralSettings::addLimitFields(QWidget* advanced) {
    auto* form = new QFormLayout(advanced);
    form->setContentsMargins(0, 0, 0, 0);
    // Each title above its field: the titles differ too much in length to share a column.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setLabelAlignment(Qt::AlignLeft);
    // The order matters: the object names and the two addRows calls below pick fields by index,
    // with CPU and memory at 0 to 3 and disk at 4 and 5. The numbers given to limitBinding are the
    // scale, the smallest value shown and the largest value stored. Windows are typed in minutes
    // and stored times 60, so 0.5 becomes 30. Memory is stored as a fraction of physical memory
    // and therefore stops at 1.
    limitFields_ = {
        new LimitField("CPU: app uses more than (% of one core)", "CPU limit, percent of one core",
                       "", limitBinding(LimitPart::cpuThreshold, 1, 5, infinity), advanced),
        new LimitField("for", "CPU window, minutes", "minutes",
                       limitBinding(LimitPart::cpuWindow, 60, 0.5, infinity), advanced),
        new LimitField("Memory: app holds more than", "Memory limit, GB", "GB",
                       limitBinding(LimitPart::memoryThreshold, fractionPerGB_, 0.25, 1), advanced),
        new LimitField("for", "Memory window, minutes", "minutes",
                       limitBinding(LimitPart::memoryWindow, 60, 0.5, infinity), advanced),
        new LimitField("Disk: app reads and writes more than", "Disk limit, MB per second", "MB/s",
                       limitBinding(LimitPart::diskThreshold, 1, 1, infinity), advanced),
        new LimitField("for", "Disk window, minutes", "minutes",
                       limitBinding(LimitPart::diskWindow, 60, 0.5, infinity), advanced),
    };
    constexpr std::array<const char*, 6> names{"cpuThresholdField",    "cpuWindowField",
                                               "memoryThresholdField", "memoryWindowField",
                                               "diskThresholdField",   "diskWindowField"};
    const auto addRows = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            limitFields_[i]->setObjectName(names[i]);
            auto* title = new QLabel(limitFields_[i]->title(), advanced);
            // Ties the title to the input itself rather than to the field around it, so assistive
            // tools can name the input.
            title->setBuddy(limitFields_[i]->editor());
            form->addRow(title, limitFields_[i]);
        }
    };
    // Memory and disk are judged only under strain, so a limit alone never makes the dog bark;
    // each says so under its own rows.
    addRows(0, 4);
    form->addRow(strainNote("memoryStrainNote",
                            "Memory counts only while your computer is short of memory: an app "
                            "over its memory limit makes no bark while memory is plentiful.",
                            advanced));
    addRows(4, 6);
    form->addRow(strainNote("diskStrainNote",
                            "Disk counts only while your computer waits on its disk: an app over "
                            "its disk limit makes no bark while the disk keeps up.",
                            advanced));
}

QWidget* GeneralSettings::makeHabitsSection() {
    QGroupBox* box = section(this);
    // Made first as it shows first, so Tab reaches it first.
    QWidget* pace = makePace();
    rowsShown_ = new QSpinBox(box);
    rowsShown_->setObjectName("rowsShown");
    rowsShown_->setAccessibleName("Rows shown in popover");
    rowsShown_->setPrefix("Rows shown in popover: ");
    // The range is set before the signal is connected: a lower bound above the initial 0 moves the
    // value, and that would otherwise be stored as the user's choice.
    rowsShown_->setRange(static_cast<int>(SettingsStore::rowsShownRange.lower),
                         static_cast<int>(SettingsStore::rowsShownRange.upper));
    rowsShown_->setSingleStep(1);
    WheelGuard::guard(rowsShown_);
    connect(rowsShown_, &QSpinBox::valueChanged, this,
            [this](int rows) { settings_->setRowsShown(rows); });

    muteBark_ = new QCheckBox("Mute bark", box);
    muteBark_->setObjectName("muteBark");
    connect(muteBark_, &QCheckBox::toggled, this,
            [this](bool muted) { settings_->setSoundMuted(muted); });

    launchAtLogin_ = new QCheckBox("Launch at login", box);
    launchAtLogin_->setObjectName("launchAtLogin");
    // toggled also fires when code changes the box, which is why syncLaunchAtLogin blocks its
    // signals.
    connect(launchAtLogin_, &QCheckBox::toggled, this, &GeneralSettings::launchAtLoginToggled);

    box->layout()->addWidget(pace);
    box->layout()->addWidget(rowsShown_);
    box->layout()->setAlignment(rowsShown_, Qt::AlignLeft);
    box->layout()->addWidget(muteBark_);
    box->layout()->addWidget(launchAtLogin_);
    box->layout()->addWidget(makeLaunchErrorRow());
    return box;
}

QWidget* GeneralSettings::makePace() {
    auto* pace = new QWidget(this);
    pace->setToolTip("Hold Alt to see seconds");
    paceHeading_ = new QLabel(pace);
    paceHeading_->setObjectName("paceHeading");
    // refreshPace escapes the name as HTML, so the heading must always be read as HTML. With
    // automatic detection, a heading without the span could pass for plain text and show its
    // escapes.
    paceHeading_->setTextFormat(Qt::RichText);
    SettingsStyle::makeHeadline(paceHeading_);
    paceSlider_ = new QSlider(pace);
    paceSlider_->setObjectName("paceSlider");
    paceSlider_->setAccessibleName("Patrol pace");
    connect(paceSlider_, &QSlider::valueChanged, this, [this](int position) {
        // The bound 3 is the last index of the four paces and has to change along with the table.
        const auto index = static_cast<std::size_t>(std::clamp(position, 0, 3));
        settings_->setPollInterval(paces()[index].seconds);
    });
    auto* layout = new QVBoxLayout(pace);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paceHeading_);
    layout->addWidget(sliderRow(paceSlider_, static_cast<int>(paces().size()) - 1,
                                text(paces().front().name), text(paces().back().name), pace));
    return pace;
}

// The row starts hidden; syncLaunchAtLogin shows it for as long as launchError_ holds a message.
QWidget* GeneralSettings::makeLaunchErrorRow() {
    launchErrorRow_ = new QWidget(this);
    launchErrorRow_->setObjectName("launchErrorRow");
    launchErrorText_ = new QLabel(launchErrorRow_);
    launchErrorText_->setObjectName("launchErrorText");
    launchErrorText_->setWordWrap(true);
    SettingsStyle::makeCaption(launchErrorText_);
    SettingsStyle::makeSecondary(launchErrorText_);
    auto* open = new QPushButton("Open Autostart Folder…", launchErrorRow_);
    open->setObjectName("openAutostartFolder");
    SettingsStyle::makeCaption(open);
    connect(open, &QPushButton::clicked, this, &GeneralSettings::openAutostartFolder);
    auto* layout = new QHBoxLayout(launchErrorRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(launchErrorText_, 1);
    layout->addWidget(open, 0, Qt::AlignTop);
    launchErrorRow_->setVisible(false);
    return launchErrorRow_;
}

// Ties one number of the limits to a field that shows it in another unit: stored = shown * scale.
// With 16 GB of memory the scale is 0.0625, so 0.1 GB is raised to 0.25 and stored as 0.015625,
// while 20 GB gives 1.25, is cut to 1 and reads back as 16. Both functions hold this page's
// pointer and must not be called after it is gone.
LimitBinding GeneralSettings::limitBinding(LimitPart part, double scale, double minShown,
                                           double maxStored) {
    return LimitBinding{
        .read =
            [this, part, scale] {
                Limits limits = settings_->limits();
                return partOf(limits, part) / scale;
            },
        .write =
            [this, part, scale, minShown, maxStored](double shownValue) {
                // The minimum is in shown units and the maximum in stored units, so the scale is
                // applied between the two. A NaN passes through both comparisons and is stopped by
                // the finite check below.
                const double stored = std::min(std::max(shownValue, minShown) * scale, maxStored);
                // An overflow to infinity would not survive the stored JSON.
                if (!std::isfinite(stored)) return;
                // The limits are read afresh, so the other five numbers keep their current values.
                // The result is stored as custom even if a preset was active, and the heading then
                // says so.
                Limits limits = settings_->limits();
                partOf(limits, part) = stored;
                settings_->setLimitsSetting(LimitsSetting::custom(limits));
            },
    };
}

void GeneralSettings::refreshAll() {
    for (SettingsField field : {SettingsField::limitsSetting, SettingsField::pollInterval,
                                SettingsField::rowsShown, SettingsField::soundMuted}) {
        refresh(field);
    }
}

// Only the controls of the changed field are touched, so a snooze ending in the background
// does not wipe a number being typed.
void GeneralSettings::refresh(SettingsField field) {
    // Fields without a control on this page end in the default branch and change nothing.
    switch (field) {
        case SettingsField::limitsSetting:
            refreshSensitivity();
            for (LimitField* limit : limitFields_) limit->refresh();
            break;
        case SettingsField::pollInterval:
            refreshPace();
            break;
        case SettingsField::rowsShown: {
            // Without the blocker, setValue would emit valueChanged and write the value straight
            // back to the store.
            const QSignalBlocker blocker(rowsShown_);
            rowsShown_->setValue(static_cast<int>(settings_->rowsShown()));
            break;
        }
        case SettingsField::soundMuted: {
            const QSignalBlocker blocker(muteBark_);
            muteBark_->setChecked(settings_->soundMuted());
            break;
        }
        default:
            break;
    }
}

void GeneralSettings::refreshSensitivity() {
    // Empty when the limits are custom, which gives the heading "Custom".
    const std::optional<Sensitivity> preset = settings_->limitsSetting().sensitivity();
    sensitivityHeading_->setText("Sensitivity: " +
                                 (preset ? text(displayName(*preset)) : "Custom"));
    // For custom limits the knob is put on balanced. Unblocked, that move would store the balanced
    // preset and wipe the user's own numbers.
    const QSignalBlocker blocker(sensitivitySlider_);
    // A custom setting leaves the knob in the middle.
    sensitivitySlider_->setValue(static_cast<int>(code(preset.value_or(Sensitivity::balanced))));
}

// Runs when the stored interval changes and also when Alt goes down or up, so it builds the whole
// heading anew each time.
void GeneralSettings::refreshPace() {
    const auto& table = paces();
    const auto match = std::find_if(table.begin(), table.end(), [this](const Pace& pace) {
        return pace.seconds == settings_->pollInterval();
    });
    // An interval that equals none of the table's values is shown as the first pace, with the knob
    // at 0.
    const Pace& pace = match == table.end() ? table.front() : *match;
    QString heading = "Patrol: " + text(pace.name).toHtmlEscaped();
    if (altKey_->isAltDown()) {
        heading +=
            QStringLiteral("<span style=\"color:%1; font-weight:normal\"> · every %2 s</span>")
                .arg(SettingsStyle::secondaryColor(palette()).name())
                .arg(static_cast<long long>(pace.seconds));
    }
    paceHeading_->setText(heading);
    // The blocker matters most for an unmatched interval: moving the knob to 0 would otherwise
    // replace the stored interval with the first pace's.
    const QSignalBlocker blocker(paceSlider_);
    paceSlider_->setValue(static_cast<int>(match == table.end() ? 0 : match - table.begin()));
}

void GeneralSettings::launchAtLoginToggled(bool enabled) {
    // The service is asked first, so a toggle to the state it already has changes nothing and
    // leaves an earlier message standing.
    if (enabled != autostart_.isEnabled()) {
        std::optional<std::string> error = autostart_.set(enabled);
        launchError_ =
            error ? std::optional<QString>(QString::fromStdString(*error)) : std::nullopt;
    }
    // Reads the state back instead of trusting the click, so the box returns to its former
    // position if the change did not take effect.
    syncLaunchAtLogin();
}

void GeneralSettings::syncLaunchAtLogin() {
    // Unblocked, setChecked would emit toggled and lead back into launchAtLoginToggled.
    const QSignalBlocker blocker(launchAtLogin_);
    launchAtLogin_->setChecked(autostart_.isEnabled());
    launchErrorText_->setText(launchError_.value_or(QString()));
    launchErrorRow_->setVisible(launchError_.has_value());
}

void GeneralSettings::openAutostartFolder() {
    const std::filesystem::path folder = autostart_.folder();
    // With an error code, is_directory answers false instead of throwing, so a folder that cannot
    // be examined also leads to its parent.
    std::error_code error;
    // A folder that could not be made is no use to show; its parent is the next best place.
    const bool exists = std::filesystem::is_directory(folder, error);
    const std::filesystem::path target = exists ? folder : folder.parent_path();
    openUrl_(QUrl::fromLocalFile(QString::fromStdString(target.string())));
}

void GeneralSettings::showEvent(QShowEvent* event) {
    // Started here and stopped in hideEvent, so the key is not watched while the page is hidden.
    altKey_->start();
    QWidget::showEvent(event);
}

void GeneralSettings::hideEvent(QHideEvent* event) {
    altKey_->stop();
    QWidget::hideEvent(event);
}

void GeneralSettings::changeEvent(QEvent* event) {
    // The user may have changed the autostart folder while the window was in the background.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Activation changes arrive on losing focus as well, hence the isActiveWindow check. The
        // old message may no longer hold, so it is dropped before the box is set from the current
        // state.
        launchError_.reset();
        syncLaunchAtLogin();
    }
    QWidget::changeEvent(event);
}

}  // namespace yipp
