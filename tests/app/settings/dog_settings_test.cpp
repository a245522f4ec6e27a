/*
 * Checks the settings tab for the dog's looks against a real settings store. Choices travel both
 * ways: a click on a button has to reach the store, and a change made in the store has to show in
 * a tab that is already open. The previews are tested by their pixels, with helpers that collect
 * an image's colours and the bounds of what is drawn. Some tests replace the application's
 * palette, which all widgets share, and put it back before they end.
 */
#include "app/settings/dog_settings.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QSet>

#include "app/settings/mood_preview.hpp"
#include "tests/app/settings/settings_window_fixture.hpp"
#include "tests/support/dark_palette.hpp"

namespace yipp {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class DogSettingsTest : public testing::SettingsWindowFixture {};

QStringList texts(const std::vector<QAbstractButton*>& buttons) {
    QStringList result;
    for (const QAbstractButton* button : buttons) result << button->text();
    return result;
}

// One flag per button, so a test sees at once that the new choice is checked and the old one is
// not.
std::vector<bool> checked(const std::vector<QAbstractButton*>& buttons) {
    std::vector<bool> result;
    for (const QAbstractButton* button : buttons) result.push_back(button->isChecked());
    return result;
}

// The set of colours in the image, with transparency counted as part of a colour. Position and
// frequency are lost, which lets images of different sizes be compared.
QSet<QRgb> colours(const QImage& image) {
    QSet<QRgb> found;
    // One common format first, so that equal colours compare equal whatever format the two images
    // were stored in.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) found.insert(plain.pixel(x, y));
    }
    return found;
}

// Where anything is drawn, in image pixels.
QRect inkBounds(const QImage& image) {
    // Starts as a null rectangle, and uniting with one of those gives the other operand. The first
    // drawn pixel thus sets the bounds and later ones widen them; an empty image leaves them null.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Even faint pixels at a softened edge count, so the bounds are the outermost trace of
            // the drawing.
            if (qAlpha(image.pixel(x, y)) > 0) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST_F(DogSettingsTest, BreedPickerListsTheRegistryAndWritesTheStore) {
    DogSettings tab(services());
    const std::vector<QAbstractButton*> breeds = tab.breedButtons();
    EXPECT_EQ(texts(breeds), (QStringList{"Classic", "Pixel pup"}));
    EXPECT_EQ(checked(breeds), (std::vector<bool>{true, false}));

    breeds[1]->click();
    EXPECT_EQ(settings->skinID(), "pixel");
    EXPECT_EQ(checked(breeds), (std::vector<bool>{false, true}));

    // The store accepts an id that no skin has. The picker must then uncheck the old breed instead
    // of claiming that it is still in use.
    settings->setSkinID("poodle");
    EXPECT_EQ(checked(breeds), (std::vector<bool>{false, false})) << "an unknown id matches none";
}

TEST_F(DogSettingsTest, TrayInkPickerShowsTheStoredChoiceAndWritesTheStore) {
    DogSettings tab(services());
    const std::vector<QAbstractButton*> inks = tab.trayInkButtons();
    EXPECT_EQ(texts(inks), (QStringList{"Automatic", "Light", "Dark"}));
    EXPECT_EQ(checked(inks), (std::vector<bool>{true, false, false}));

    inks[2]->click();
    EXPECT_EQ(settings->trayInk(), TrayInkChoice::dark);
    EXPECT_EQ(checked(inks), (std::vector<bool>{false, false, true}));

    // The tab is already built, so this shows that the buttons follow the store and not just their
    // own clicks.
    settings->setTrayInk(TrayInkChoice::light);
    EXPECT_EQ(checked(inks), (std::vector<bool>{false, true, false})) << "a change elsewhere";
}

TEST_F(DogSettingsTest, BarkNotificationsAreOffByDefaultAndFollowTheStore) {
    DogSettings tab(services());
    QCheckBox* box = tab.barkNotificationsBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());

    box->click();
    EXPECT_TRUE(settings->barkNotifications());
    // A switch-off from outside after a click, so the box cannot pass by keeping its own state.
    settings->setBarkNotifications(false);
    EXPECT_FALSE(box->isChecked()) << "a change elsewhere";
}

// The chosen breed wears the palette's highlight, in a light palette and a dark one.
TEST_F(DogSettingsTest, TheChosenBreedStandsOutInTheHighlightColour) {
    const QPalette dark = testing::darkPalette();
    // Kept for the end of the test as well, when the application gets its first palette back.
    const QPalette light = QApplication::palette();
    for (const QPalette& palette : {light, dark}) {
        // A desktop's dark theme is the application's palette.
        QApplication::setPalette(palette);
        DogSettings tab(services());
        tab.resize(480, 300);
        const std::vector<QAbstractButton*> breeds = tab.breedButtons();
        // An inactive window draws with the inactive group's highlight.
        const QColor highlight = tab.palette().color(QPalette::Inactive, QPalette::Highlight);
        const QColor activeHighlight = tab.palette().color(QPalette::Active, QPalette::Highlight);
        for (std::size_t index = 0; index < breeds.size(); ++index) {
            const QImage face = breeds[index]->grab().toImage();
            // Taken near the left edge at half height, to meet the button's fill and not its
            // caption.
            const QColor inside = face.pixelColor(4, face.height() / 2);
            // Compares two truths, so it fails both when the chosen breed lacks the highlight and
            // when another breed has it. Either highlight is accepted because the window may be
            // active or not where the test runs.
            EXPECT_EQ(inside == highlight || inside == activeHighlight, breeds[index]->isChecked())
                << index << " " << inside.name().toStdString();
        }
    }
    // The palette belongs to the whole application, so later tests would inherit the dark one. The
    // checks above are EXPECTs, which do not leave the function, so this line is reached even
    // after a failure.
    QApplication::setPalette(light);
}

TEST_F(DogSettingsTest, SixCaptionedPreviewsInMoodOrder) {
    DogSettings tab(services());
    // An ASSERT, because the loop below indexes the previews by mood and would run past the end of
    // a shorter list.
    ASSERT_EQ(tab.previews().size(), 6u);
    QStringList captions;
    for (std::size_t i = 0; i < allDogMoods.size(); ++i) {
        EXPECT_EQ(tab.previews()[i]->mood(), allDogMoods[i]);
        captions << MoodPreview::caption(allDogMoods[i]);
    }
    EXPECT_EQ(captions,
              (QStringList{"Napping", "Sniffing", "Growling", "Barking", "Sulking", "Proud"}));
}

TEST_F(DogSettingsTest, ChangingTheBreedRedrawsThePreviewsAtOnce) {
    DogSettings tab(services());
    std::vector<QImage> classic;
    // Copies of the images, taken before the breed changes, since the previews will hold new ones
    // afterwards.
    for (const MoodPreview* preview : tab.previews()) classic.push_back(preview->image());

    tab.breedButtons()[1]->click();
    Skin& pixel = *skins->skin("pixel");
    for (std::size_t i = 0; i < tab.previews().size(); ++i) {
        const QImage& shown = tab.previews()[i]->image();
        EXPECT_NE(shown, classic[i]) << "mood " << i;
        // Crisp pixels: nothing but the portrait's own colours, no blends between them.
        const QSet<QRgb> source = colours(pixel.portrait(allDogMoods[i]).pixels);
        EXPECT_TRUE(source.contains(colours(shown))) << "mood " << i;
    }

    // "symbol" is the id of the Classic breed. Going back through the store must give the very
    // same images, pixel for pixel.
    settings->setSkinID("symbol");
    for (std::size_t i = 0; i < tab.previews().size(); ++i) {
        EXPECT_EQ(tab.previews()[i]->image(), classic[i]);
    }
}

// The box is 56 × 40. For Classic the height decides: 40 / 54 gives a width of 53.3. For Pixel pup
// the width decides: 56 / 72 gives a height of 37.3. The limits round these up to whole pixels, 54
// and 38, since a partly covered pixel counts as ink.
TEST_F(DogSettingsTest, PortraitsFitTheirBoxAndKeepTheirProportions) {
    // Classic portraits are 72 × 54 points, Pixel pup ones 72 × 48: 53.3 × 40 and 56 × 37.3.
    const std::pair<const char*, QSize> cases[] = {{"symbol", QSize(54, 40)},
                                                   {"pixel", QSize(56, 38)}};
    for (const auto& [id, most] : cases) {
        Skin& skin = *skins->skin(id);
        for (DogMood mood : allDogMoods) {
            // At scale 1 a point is a pixel, so the measured ink can be compared with the sizes
            // above directly.
            const QImage image = MoodPreview::render(skin, mood, 1);
            EXPECT_EQ(image.size(), QSize(56, 40));
            const QRect ink = inkBounds(image);
            EXPECT_LE(ink.width(), most.width()) << id;
            EXPECT_LE(ink.height(), most.height()) << id;
            // A null rectangle has its left edge at 0, so this says the ink starts inside the
            // image, not that there is any.
            EXPECT_GE(ink.left(), 0);
            // Pixel columns run from 0 to 55, so the middle is 27.5. The slack of 6 allows for a
            // dog that does not fill its portrait evenly.
            EXPECT_NEAR(ink.center().x(), 27.5, 6) << id << " is centred";
        }
    }
}

}  // namespace
}  // namespace yipp

namespace yipp {
namespace {

// A suite of its own for the test that changes the palette while a tab is open.
class DogSettingsPaletteTest : public testing::SettingsWindowFixture {};

TEST_F(DogSettingsPaletteTest, PreviewsRedrawInTheColoursOfANewPalette) {
    const QPalette original = QApplication::palette();
    const QPalette dark = testing::darkPalette();
    DogSettings tab(services());
    // Makes sure that black is there to begin with, or its absence at the end would prove nothing.
    // It stands before the palette is changed, so a failure that leaves the test here leaves the
    // palette as it was.
    ASSERT_TRUE(colours(tab.previews().front()->image()).contains(QColor(0, 0, 0).rgb()));

    QApplication::setPalette(dark);
    // Lets pending palette events reach the tab, so that the previews are redrawn before one is
    // read.
    QCoreApplication::processEvents();
    // Taken before the old palette returns, because that change may redraw the preview in black
    // again.
    const QImage after = tab.previews().front()->image().convertToFormat(QImage::Format_ARGB32);
    QApplication::setPalette(original);
    EXPECT_TRUE(colours(after).contains(QColor(230, 230, 230).rgb()))
        << "the napping dog is drawn in the dark palette's text colour";
    // Checked as well as the new colour, since a redraw on top of the old image could contain
    // both.
    EXPECT_FALSE(colours(after).contains(QColor(0, 0, 0).rgb())) << "no black dog left";
}

}  // namespace
}  // namespace yipp
