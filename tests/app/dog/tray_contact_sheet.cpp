// Draws what the tray and the window manager get from the dog, into contact_sheet_tray.png in
// the working directory, for a person to look at: every mood's frames as the tray icon paints
// them into slots of 16 and 22 pixels, on a black, a mid-grey and a white panel, in light, dark
// and automatic ink (enlarged four times without smoothing), then the application icon of both
// skins at 128 pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QPainter>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dog/app_icon_updater.hpp"
#include "app/dog/dog_animator.hpp"
#include "app/dog/status_item_controller.hpp"
#include "app/dog/tray_ink.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

constexpr int traySlotSizes[] = {16, 22};  // pixels: the sizes trays ask for most
constexpr int zoom = 4;
constexpr int labelWidth = 170;
constexpr int cellWidth = 2 * (22 * zoom + 6) + 14;
constexpr int headerHeight = 40;
constexpr int iconSide = 128;

// Each panel with the desktop an automatic ink meets there: GNOME's black top bar, an XEmbed
// tray that asks for black icons, and a light desktop that tells nothing.
struct Panel {
    const char* name;
    QColor background;
    TrayPanelHints hints;
    const char* told;
};

const Panel panels[] = {
    {"black", QColor(0, 0, 0), {std::nullopt, true}, "GNOME"},
    {"mid-grey", QColor(128, 128, 128), {QColor(0, 0, 0), false}, "tray: black"},
    {"white", QColor(255, 255, 255), {}, "nothing"},
};

const std::pair<TrayInkChoice, const char*> inks[] = {
    {TrayInkChoice::light, "light"},
    {TrayInkChoice::dark, "dark"},
    {TrayInkChoice::automatic, "automatic"},
};

// A light desktop: black text on white.
const DogPalette lightPalette{.text = QColor(0, 0, 0), .base = QColor(255, 255, 255)};

// The tray icon as a tray paints it: the icon fitted into the slot on the panel.
QImage traySlot(const QIcon& icon, int slot, const QColor& background) {
    QImage image(slot, slot, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, slot, slot));
    return image;
}

// Every frame of `mood` as the animator hands it to the tray icon, one frame time apart.
std::vector<QImage> trayFrames(std::shared_ptr<Skin> skin, DogMood mood, int slot,
                               const QColor& panel) {
    testing::ManualClock clock;
    StatusItemController controller(clock, Logger(nullptr, "shell"),
                                    {.trayAvailable = [] { return true; }});
    DogAnimator animator(
        clock, [&controller](const SkinImage& frame) { controller.setImage(frame); }, skin);
    animator.update(mood, skin);
    std::vector<QImage> result;
    for (std::size_t k = 0; k < skin->frames(mood).size(); ++k) {
        result.push_back(traySlot(controller.icon(), slot, panel));
        clock.advance(skin->frameDuration(mood));
    }
    return result;
}

QString nameOf(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(TrayContactSheet, DrawsTrayFramesAndApplicationIcons) {
    const int skinCount = 2;
    int rowsHeight = 0;
    for (int slot : traySlotSizes) {
        rowsHeight +=
            skinCount * static_cast<int>(std::size(inks) * std::size(panels)) * (slot * zoom + 12);
    }
    QImage sheet(labelWidth + cellWidth * static_cast<int>(allDogMoods.size()),
                 headerHeight + rowsHeight + iconSide + 40, QImage::Format_ARGB32);
    sheet.fill(QColor(250, 248, 240));
    QPainter painter(&sheet);
    painter.setFont(QFont("DejaVu Sans", 11));
    for (std::size_t m = 0; m < allDogMoods.size(); ++m)
        painter.drawText(labelWidth + cellWidth * static_cast<int>(m) + 5, 26,
                         nameOf(toString(allDogMoods[m])));

    int top = headerHeight;
    for (const auto& [choice, inkName] : inks) {
        for (const Panel& panel : panels) {
            SkinRegistry skins(lightPalette);
            skins.setTrayInk(trayInkFor(choice, panel.hints));
            for (const std::shared_ptr<Skin>& skin : skins.all()) {
                for (int slot : traySlotSizes) {
                    painter.drawText(5, top + 16, nameOf(skin->displayName()));
                    painter.drawText(5, top + 32,
                                     QStringLiteral("%1 ink, %2 px").arg(inkName).arg(slot));
                    const QString where =
                        choice == TrayInkChoice::automatic
                            ? QStringLiteral("%1 (%2)").arg(panel.name, panel.told)
                            : QString(panel.name);
                    painter.drawText(5, top + 48, where);
                    for (std::size_t m = 0; m < allDogMoods.size(); ++m) {
                        int x = labelWidth + cellWidth * static_cast<int>(m);
                        for (const QImage& frame :
                             trayFrames(skin, allDogMoods[m], slot, panel.background)) {
                            painter.drawImage(QRect(x, top, slot * zoom, slot * zoom), frame);
                            x += slot * zoom + 6;
                        }
                    }
                    top += slot * zoom + 12;
                }
            }
        }
    }

    SkinRegistry skins;
    int x = labelWidth;
    painter.drawText(5, top + 30, "application icon");
    painter.drawText(5, top + 50, "128 px");
    for (const std::shared_ptr<Skin>& skin : skins.all()) {
        QIcon applied;
        AppIconUpdater updater([&applied](const QIcon& icon) { applied = icon; });
        updater.apply(*skin);
        painter.drawPixmap(x, top + 10, applied.pixmap(QSize(iconSide, iconSide)));
        x += iconSide + 30;
    }
    painter.end();

    const QString path = QDir::current().filePath("contact_sheet_tray.png");
    ASSERT_TRUE(sheet.save(path));
    RecordProperty("contact_sheet", path.toStdString());
}

}  // namespace
}  // namespace yipp
