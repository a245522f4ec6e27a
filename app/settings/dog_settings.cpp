#include "app/settings/dog_settings.hpp"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addStretch();

    connect(notifier_, &SettingsNotifier::changed, this, [this](SettingsField field) {
        if (field == SettingsField::skinID || field == SettingsField::trayInk) refresh();
    });
    refresh();
}

std::vector<QAbstractButton*> DogSettings::breedButtons() const {
    std::vector<QAbstractButton*> buttons;
    for (int id = 0; breeds_->button(id) != nullptr; ++id) buttons.push_back(breeds_->button(id));
    return buttons;
}

QWidget* DogSettings::makeBreedPicker() {
    auto* picker = new QWidget(this);
    picker->setObjectName("breedPicker");
    picker->setAccessibleName("Breed");
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    breeds_ = new QButtonGroup(picker);
    const auto& skins = skins_->all();
    for (std::size_t i = 0; i < skins.size(); ++i) {
        auto* button = new QPushButton(text(skins[i]->displayName()), picker);
        button->setCheckable(true);
        SettingsStyle::makeSegment(button);
        breeds_->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(breeds_, &QButtonGroup::idClicked, this, [this](int index) {
        settings_->setSkinID(std::string(skins_->all()[static_cast<std::size_t>(index)]->id()));
    });
    return picker;
}

std::vector<QAbstractButton*> DogSettings::trayInkButtons() const {
    std::vector<QAbstractButton*> buttons;
    for (int id = 0; trayInks_->button(id) != nullptr; ++id)
        buttons.push_back(trayInks_->button(id));
    return buttons;
}

QWidget* DogSettings::makeTrayInkPicker() {
    auto* picker = new QWidget(this);
    picker->setObjectName("trayInkPicker");
    picker->setAccessibleName("Tray dog");
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    trayInks_ = new QButtonGroup(picker);
    for (std::size_t i = 0; i < trayInkChoices.size(); ++i) {
        auto* button = new QPushButton(trayInkChoices[i].second, picker);
        button->setCheckable(true);
        SettingsStyle::makeSegment(button);
        trayInks_->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(trayInks_, &QButtonGroup::idClicked, this, [this](int index) {
        settings_->setTrayInk(trayInkChoices[static_cast<std::size_t>(index)].first);
    });
    return picker;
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
    for (QAbstractButton* button : breeds_->buttons()) {
        const auto index = static_cast<std::size_t>(breeds_->id(button));
        button->setChecked(skins_->all()[index]->id() == id);
    }
    breeds_->setExclusive(true);
    for (std::size_t i = 0; i < trayInkChoices.size(); ++i) {
        trayInks_->button(static_cast<int>(i))
            ->setChecked(trayInkChoices[i].first == settings_->trayInk());
    }
    Skin& skin = *skins_->skin(id);
    for (MoodPreview* preview : previews_) preview->display(skin);
}

}  // namespace yipp
