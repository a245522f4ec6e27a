/*
 * Builds a settings page with breed and tray ink pickers, mood previews and a notification
 * checkbox, and keeps it in step with the stored settings. A user's choice goes straight into the
 * settings; when the notifier reports a relevant field, refresh() reads the stored values back
 * into the controls and previews. The pickers depend on button ids being indexes into the skin
 * list or trayInkChoices. The constructor creates the controls before its first refresh(), which
 * uses them all.
 */
#include "app/settings/dog_settings.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "app/coordination/settings_notifier.hpp"
#include "app/settings/mood_preview.hpp"
#include "app/settings/settings_style.hpp"

namespace yipp {

namespace {

QString text(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

constexpr int previewSpacing = 12;  // points between previews

// A row of segment buttons, one per label, for one choice among them: each button's id in the
// group is its label's index. The picker owns the group.
QButtonGroup* addSegments(QWidget* picker, const QString& name, const QString& accessibleName,
                          const QStringList& labels) {
    picker->setObjectName(name);
    picker->setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A new button group is exclusive, so checking one segment turns the previous one off.
    auto* group = new QButtonGroup(picker);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], picker);
        button->setCheckable(true);
        SettingsStyle::makeSegment(button);
        group->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    // Takes up the spare width, so the segments stay packed together at the start of the row.
    layout->addStretch();
    return group;
}

std::vector<QAbstractButton*> buttonsInOrder(const QButtonGroup& group) {
    std::vector<QAbstractButton*> buttons;
    // Stops at the first id without a button, so ids must run from 0 without gaps, as
    // addSegments() gives them: ids 0, 1 and 2 yield three buttons, and the loop ends at 3.
    for (int id = 0; group.button(id) != nullptr; ++id) buttons.push_back(group.button(id));
    return buttons;
}

// In the order the tray ink buttons show them; a button's id is its index here.
constexpr std::array<std::pair<TrayInkChoice, const char*>, 3> trayInkChoices{{
    {TrayInkChoice::automatic, "Automatic"},
    {TrayInkChoice::light, "Light"},
    {TrayInkChoice::dark, "Dark"},
}};

}  // namespace

DogSettings::DogSettings(const SettingsServices& services, QWidget* parent)
    : QWidget(parent),
      settings_(services.settings),
      skins_(services.skins),
      notifier_(new SettingsNotifier(services.settings, this)) {
    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow("Breed", makeBreedPicker());
    form->addRow(makePreviewStrip());
    form->addRow("Tray dog", makeTrayInkPicker());
    form->addRow("Barks", makeBarkNotifications());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addStretch();

    // Other fields are ignored because nothing on this page shows them. The three named here are
    // the ones refresh() reads, so a new control needs its field added in both places.
    connect(notifier_, &SettingsNotifier::changed, this, [this](SettingsField field) {
        if (field == SettingsField::skinID || field == SettingsField::trayInk ||
            field == SettingsField::barkNotifications)
            refresh();
    });
    refresh();
}

std::vector<QAbstractButton*> DogSettings::breedButtons() const {
    return buttonsInOrder(*breeds_);
}

QWidget* DogSettings::makeBreedPicker() {
    auto* picker = new QWidget(this);
    QStringList names;
    for (const auto& skin : skins_->all()) names << text(skin->displayName());
    breeds_ = addSegments(picker, "breedPicker", "Breed", names);
    // idClicked comes from the user's clicks and not from setChecked(), so refresh() does not
    // write the breed back to the settings.
    connect(breeds_, &QButtonGroup::idClicked, this, [this](int index) {
        // The index was given out when the buttons were made, so the skin list must keep its order
        // and length for as long as this page lives.
        settings_->setSkinID(std::string(skins_->all()[static_cast<std::size_t>(index)]->id()));
    });
    return picker;
}

std::vector<QAbstractButton*> DogSettings::trayInkButtons() const {
    return buttonsInOrder(*trayInks_);
}

QWidget* DogSettings::makeTrayInkPicker() {
    auto* picker = new QWidget(this);
    QStringList labels;
    for (const auto& [choice, label] : trayInkChoices) labels << QString::fromUtf8(label);
    trayInks_ = addSegments(picker, "trayInkPicker", "Tray dog", labels);
    connect(trayInks_, &QButtonGroup::idClicked, this, [this](int index) {
        // The id leads back to the choice through the same table that supplied the labels, so
        // reordering the table keeps both in step.
        settings_->setTrayInk(trayInkChoices[static_cast<std::size_t>(index)].first);
    });
    return picker;
}

QWidget* DogSettings::makeBarkNotifications() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    barkNotifications_ = new QCheckBox("Also show each new bark as a notification", column);
    barkNotifications_->setObjectName("barkNotifications");
    // Unlike idClicked, toggled also fires when refresh() changes the box. That writes back the
    // value just read, and a further refresh() finds the box already right, so it goes no further.
    connect(barkNotifications_, &QCheckBox::toggled, this,
            [this](bool on) { settings_->setBarkNotifications(on); });
    auto* hint =
        new QLabel("A bark you cannot miss. On by itself while no sound can play.", column);
    hint->setWordWrap(true);
    layout->addWidget(barkNotifications_);
    layout->addWidget(hint);
    return column;
}

QWidget* DogSettings::makePreviewStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName("moodPreviews");
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(previewSpacing);
    layout->addStretch();
    for (DogMood mood : allDogMoods) {
        auto* preview = new MoodPreview(mood, strip);
        // The strip owns the previews; this list lets refresh() reach them. They are given their
        // skin there, not here.
        previews_.push_back(preview);
        layout->addWidget(preview, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    return strip;
}

void DogSettings::changeEvent(QEvent* event) {
    // The previews are drawn in the palette's colours; a switch to dark redraws them.
    if (event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}

void DogSettings::refresh() {
    const std::string& id = settings_->skinID();
    // A stored id that no skin has leaves every segment off.
    breeds_->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off during this
    // loop. Otherwise the old breed would stay lit when the stored id matches no skin.
    for (QAbstractButton* button : breeds_->buttons()) {
        const auto index = static_cast<std::size_t>(breeds_->id(button));
        button->setChecked(skins_->all()[index]->id() == id);
    }
    breeds_->setExclusive(true);
    // This group can stay exclusive as long as the stored choice is in the table. Going from
    // Automatic to Dark, unchecking button 0 is ignored at first, then checking button 2 turns it
    // off.
    for (std::size_t i = 0; i < trayInkChoices.size(); ++i) {
        trayInks_->button(static_cast<int>(i))
            ->setChecked(trayInkChoices[i].first == settings_->trayInk());
    }
    barkNotifications_->setChecked(settings_->barkNotifications());
    // The result is dereferenced at once, so the lookup has to yield a skin for whatever id is
    // stored.
    Skin& skin = *skins_->skin(id);
    // Runs on each refresh, including one for a palette change, where the skin is the same but the
    // colours differ.
    for (MoodPreview* preview : previews_) preview->display(skin);
}

}  // namespace yipp
