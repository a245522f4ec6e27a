/*
 * Drives the general settings tab by its real controls and compares the result with the settings
 * store and, for launch at login, with a file on disk. Number fields show friendly units (GB,
 * MB/s, minutes) while the store holds fractions of memory and seconds, so many tests follow a
 * value through the conversion, the clamping and the rounding and back to the field. Showing a
 * value must not write it; a committed edit does, and it turns a preset into custom limits. The
 * tab is built at its first use, so a test can prepare the store or the folder beforehand.
 */
#include "app/settings/general_settings.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWheelEvent>

#include "tests/app/settings/settings_window_fixture.hpp"

namespace yipp {
namespace {

// Finds controls by object name, so renaming one in the tab breaks these tests at run time, not
// when they are compiled.
class GeneralSettingsTest : public testing::SettingsWindowFixture {
protected:
    // Builds the tab on the first call and returns the same one after that. Whatever a test sets
    // before this call is the tab's starting state; whatever it sets later has to arrive as a
    // change.
    GeneralSettings& tab() {
        if (!tab_) tab_ = std::make_unique<GeneralSettings>(services());
        return *tab_;
    }

    // The label holds rich text, so the markup is stripped and tests can compare the words alone.
    QString heading(const char* name) {
        return QTextDocumentFragment::fromHtml(child<QLabel>(tab(), name)->text()).toPlainText();
    }

    LimitField* field(const char* name) { return child<LimitField>(tab(), name); }

    // Types into a field and presses Return, as a user commits a number.
    void type(const char* name, const QString& text) {
        // setText replaces what was there but commits nothing. The Return key sent next is what
        // hands the number over to the store.
        QLineEdit* editor = field(name)->editor();
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
    }

    QString shown(const char* name) { return field(name)->editor()->text(); }

    // Focus and window activation need a shown and active window. ASSERT_TRUE returns from this
    // helper alone, so the calling test goes on even if activation failed.
    void activate() {
        tab().show();
        tab().activateWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(tab().isActiveWindow());
    }

    // Where the entry is expected, worked out from the folder alone, so that the tests do not ask
    // the code under test where it wrote.
    QString autostartFile() const { return configFolder() + "/autostart/yippYippCPU.desktop"; }

    std::unique_ptr<GeneralSettings> tab_;
};

TEST_F(GeneralSettingsTest, HeadingAndSliderFollowTheSensitivity) {
    struct Case {
        LimitsSetting setting;
        QString heading;
        int position;
    };
    // Custom limits have no stop of their own on the slider, so it rests in the middle at 2, the
    // same place as Balanced. The heading alone tells the two apart.
    const Case cases[] = {
        {LimitsSetting::preset(Sensitivity::chill), "Sensitivity: Chill", 0},
        {LimitsSetting::preset(Sensitivity::relaxed), "Sensitivity: Relaxed", 1},
        {LimitsSetting::preset(Sensitivity::balanced), "Sensitivity: Balanced", 2},
        {LimitsSetting::preset(Sensitivity::alert), "Sensitivity: Alert", 3},
        {LimitsSetting::preset(Sensitivity::paranoid), "Sensitivity: Paranoid", 4},
        {LimitsSetting::custom(Limits({120, 60}, {0.3, 60})), "Sensitivity: Custom", 2},
    };
    for (const Case& c : cases) {
        settings->setLimitsSetting(c.setting);
        EXPECT_EQ(heading("sensitivityHeading"), c.heading);
        EXPECT_EQ(child<QSlider>(tab(), "sensitivitySlider")->value(), c.position)
            << c.heading.toStdString();
    }
    // The last case put the slider on Balanced's stop. If moving it from code counted as a user's
    // choice, the custom limits would by now have been replaced by that preset.
    EXPECT_EQ(settings->limitsSetting(), cases[5].setting) << "showing a setting never writes it";
}

TEST_F(GeneralSettingsTest, MovingTheSliderReplacesCustomLimitsWithAPreset) {
    settings->setLimitsSetting(LimitsSetting::custom(Limits({120, 60}, {0.3, 60})));
    auto* slider = child<QSlider>(tab(), "sensitivitySlider");
    // One step up from the resting place 2 leads to 3, which is Alert. The custom numbers play no
    // part in where the step starts.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(settings->limitsSetting(), LimitsSetting::preset(Sensitivity::alert));
    EXPECT_EQ(heading("sensitivityHeading"), "Sensitivity: Alert");
    slider->setValue(0);
    EXPECT_EQ(settings->limitsSetting(), LimitsSetting::preset(Sensitivity::chill));
}

TEST_F(GeneralSettingsTest, LimitFieldsShowThePresetInFriendlyUnits) {
    auto* advanced = child<QWidget>(tab(), "advancedLimits");
    // isVisibleTo asks whether the part would show if the tab did, so the tab itself need not be
    // on screen.
    EXPECT_FALSE(advanced->isVisibleTo(&tab())) << "collapsed at first";
    child<QToolButton>(tab(), "advancedToggle")->click();
    EXPECT_TRUE(advanced->isVisibleTo(&tab()));
    EXPECT_EQ(shown("cpuThresholdField"), "100");
    EXPECT_EQ(shown("cpuWindowField"), "3");
    // Memory limits are stored as a share of the machine's memory: 0.15 × 16 = 2.4.
    EXPECT_EQ(shown("memoryThresholdField"), "2.4") << "0.15 of 16 GiB";
    EXPECT_EQ(shown("memoryWindowField"), "5");
    EXPECT_EQ(shown("diskThresholdField"), "50");
    EXPECT_EQ(shown("diskWindowField"), "3");
    const std::pair<const char*, const char*> spoken[] = {
        {"cpuThresholdField", "CPU limit, percent of one core"},
        {"cpuWindowField", "CPU window, minutes"},
        {"memoryThresholdField", "Memory limit, GB"},
        {"memoryWindowField", "Memory window, minutes"},
        {"diskThresholdField", "Disk limit, MB per second"},
        {"diskWindowField", "Disk window, minutes"},
    };
    // The spoken name carries the unit, as the field itself holds a bare number.
    for (const auto& [name, accessible] : spoken) {
        EXPECT_EQ(field(name)->editor()->accessibleName(), accessible);
    }
}

TEST_F(GeneralSettingsTest, TheDiskFieldsShowEachPresetsDiskLimit) {
    Limits custom;
    // A limit of 12.5 MB/s over 45 seconds. 45 / 60 is 0.75 minutes, which one decimal place shows
    // as 0.8, while the threshold keeps its half.
    custom.disk = {12.5, 45};
    const struct {
        LimitsSetting setting;
        const char* threshold;
        const char* window;
    } cases[] = {
        {LimitsSetting::preset(Sensitivity::chill), "100", "10"},
        {LimitsSetting::preset(Sensitivity::relaxed), "75", "5"},
        {LimitsSetting::preset(Sensitivity::balanced), "50", "3"},
        {LimitsSetting::preset(Sensitivity::alert), "30", "2"},
        {LimitsSetting::preset(Sensitivity::paranoid), "15", "1"},
        {LimitsSetting::custom(custom), "12.5", "0.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        // The fields are read right after the store changes, with no event processing in between,
        // so they have to update at once.
        settings->setLimitsSetting(c.setting);
        EXPECT_EQ(shown("diskThresholdField"), c.threshold);
        EXPECT_EQ(shown("diskWindowField"), c.window);
    }
}

TEST_F(GeneralSettingsTest, TheMemoryAndDiskLimitsSayTheyCountOnlyUnderStrain) {
    const struct {
        const char* note;
        const char* beside;
        const char* opening;
    } cases[] = {
        {"memoryStrainNote", "memoryWindowField",
         "Memory counts only while your computer is short of memory"},
        {"diskStrainNote", "diskWindowField",
         "Disk counts only while your computer waits on its "
         "disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const QLabel* note = child<QLabel>(tab(), c.note);
        ASSERT_NE(note, nullptr);
        // Just the opening words are fixed; the rest of the note may be reworded without breaking
        // the test.
        EXPECT_TRUE(note->text().startsWith(c.opening));
        EXPECT_EQ(note->parentWidget(), field(c.beside)->parentWidget())
            << "beside its limits, in the advanced part";
    }
}

TEST_F(GeneralSettingsTest, CommittedNumbersAreClampedAndTurnThePresetCustom) {
    // 3 lies below the smallest CPU limit of 5, so 5 is stored. The field then has to show the
    // stored number, not the one typed.
    type("cpuThresholdField", "3");
    // Starts from the preset in force, so the comparison covers the five values that were not
    // touched as well.
    Limits expected = limits(Sensitivity::balanced);
    expected.cpu.threshold = 5;
    EXPECT_EQ(settings->limitsSetting(), LimitsSetting::custom(expected))
        << "the rest kept from the preset";
    EXPECT_EQ(shown("cpuThresholdField"), "5");
    EXPECT_EQ(heading("sensitivityHeading"), "Sensitivity: Custom");

    // 0.2 minutes are 12 seconds, below the shortest window of 30, which the field shows as 0.5.
    type("cpuWindowField", "0.2");
    EXPECT_EQ(settings->limits().cpu.window, 30);
    EXPECT_EQ(shown("cpuWindowField"), "0.5");

    // 200 GB would be a share of 12.5 on this 16 GB machine. It is cut to 1, the whole memory, and
    // shown as 16.
    type("memoryThresholdField", "200");
    EXPECT_EQ(settings->limits().memory.threshold, 1) << "never more than all the memory";
    EXPECT_EQ(shown("memoryThresholdField"), "16");

    type("memoryWindowField", "-7");
    EXPECT_EQ(settings->limits().memory.window, 30) << "negative numbers clamp too";

    // A number within the range goes through unclamped, as the share 1.5 / 16 = 0.09375.
    type("memoryThresholdField", "1.5");
    EXPECT_DOUBLE_EQ(settings->limits().memory.threshold, 1.5 / 16);
}

TEST_F(GeneralSettingsTest, CommittedDiskNumbersAreClampedAndKeepTheRestOfCustomLimits) {
    Limits custom = limits(Sensitivity::alert);
    // No field could give this value back, so a commit that rebuilt the limits from the fields
    // would lose it. The comparison of the whole setting below would notice.
    custom.ioStrainSome = 0;  // I/O strain set aside, which no field shows
    settings->setLimitsSetting(LimitsSetting::custom(custom));

    type("diskThresholdField", "0.2");
    EXPECT_EQ(settings->limits().disk.threshold, 1) << "at least 1 MB/s";
    EXPECT_EQ(shown("diskThresholdField"), "1");
    type("diskThresholdField", "180");
    // 0.1 minutes are 6 seconds, raised to 30 as with the other windows. The 180 committed just
    // before has to survive this second edit.
    type("diskWindowField", "0.1");
    Limits expected = custom;
    expected.disk = {180, 30};
    EXPECT_EQ(settings->limitsSetting(), LimitsSetting::custom(expected));
    EXPECT_EQ(shown("diskWindowField"), "0.5");

    // Back to a preset, to show that an edit of the window alone also makes the limits custom,
    // with Chill's values and not those of the earlier custom limits.
    settings->setLimitsSetting(LimitsSetting::preset(Sensitivity::chill));
    type("diskWindowField", "4");
    expected = limits(Sensitivity::chill);
    // 4 minutes typed are 240 seconds stored.
    expected.disk.window = 240;
    EXPECT_EQ(settings->limitsSetting(), LimitsSetting::custom(expected))
        << "the first edit turns the preset custom";
    EXPECT_EQ(heading("sensitivityHeading"), "Sensitivity: Custom");
}

TEST_F(GeneralSettingsTest, WhatIsNotANumberChangesNothing) {
    // "inf" is a word that number parsers may accept. 1e308 is still a finite double, but times 60
    // it overflows to infinity, so a check before the conversion alone would let it through.
    for (const QString& typed : {QString("abc"), QString(""), QString("inf"), QString("1e308")}) {
        type("cpuWindowField", typed);
        // A default LimitsSetting is what a fresh store holds, so equality means that nothing was
        // written, not even the same limits as custom ones.
        EXPECT_EQ(settings->limitsSetting(), LimitsSetting()) << typed.toStdString();
        EXPECT_EQ(shown("cpuWindowField"), "3") << typed.toStdString();
    }
}

TEST_F(GeneralSettingsTest, AnUntouchedRoundedFieldIsNotStored) {
    Limits custom;
    // 0.123 × 16 = 1.968, which one decimal place rounds to 2.0, shown without its zero.
    custom.memory.threshold = 0.123;  // 1.968 GB, shown as 2
    settings->setLimitsSetting(LimitsSetting::custom(custom));
    EXPECT_EQ(shown("memoryThresholdField"), "2");
    // Return on the text already shown. Converting it back would store 2 / 16 = 0.125 and quietly
    // shift the limit, so a commit without a change must leave the exact value alone.
    type("memoryThresholdField", "2");
    EXPECT_EQ(settings->limits().memory.threshold, 0.123);
}

TEST_F(GeneralSettingsTest, UnrelatedChangesLeaveTypingAlone) {
    // Typed but not committed: there is no Return, so the store still holds the old limit.
    field("cpuThresholdField")->editor()->setText("15");
    // Both calls change the store without touching the limits. A tab that refilled its fields on
    // any change would wipe out the half-typed number here.
    settings->snooze(EntityKey::app("Zoom"), start.adding(60));
    settings->setRowsShown(8);
    EXPECT_EQ(shown("cpuThresholdField"), "15");
    // Here the stored limits did change, so the typed text gives way; keeping it would show a
    // limit that is no longer in force.
    settings->setLimitsSetting(LimitsSetting::preset(Sensitivity::chill));
    EXPECT_EQ(shown("cpuThresholdField"), "200") << "a change of limits shows the new limits";
}

TEST_F(GeneralSettingsTest, FieldsFollowTheWidgetLocale) {
    // The locale changes after the tab is built, so the fields must be written again with a
    // decimal comma.
    tab().setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(shown("memoryThresholdField"), "2,4");
    // The comma has to be understood on the way in too: 3.2 of 16 GB is a share of 0.2. Read as a
    // separator between thousands it would become 32.
    type("memoryThresholdField", "3,2");
    EXPECT_DOUBLE_EQ(settings->limits().memory.threshold, 0.2);
}

TEST_F(GeneralSettingsTest, PaceSliderAndHeading) {
    auto* slider = child<QSlider>(tab(), "paceSlider");
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(heading("paceHeading"), "Patrol: Eager");
    // 7 seconds lie between the choices 5 and 10, at positions 2 and 1. The slider does not look
    // for the nearest one; an unlisted interval falls to position 0.
    settings->setPollInterval(7);  // not one of the choices
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(heading("paceHeading"), "Patrol: Snoozy");
    // Positions run from slow to fast, so a higher one means a shorter interval: 3 stores 2
    // seconds and 1 stores 10.
    slider->setValue(3);
    EXPECT_EQ(settings->pollInterval(), 2);
    EXPECT_EQ(heading("paceHeading"), "Patrol: Zoomies");
    slider->setValue(1);
    EXPECT_EQ(settings->pollInterval(), 10);
}

TEST_F(GeneralSettingsTest, HoldingAltAddsTheSecondsOnlyWhileShown) {
    altHeld = true;
    // Builds the tab without showing it. With Alt already held, the next poll shows whether a
    // hidden tab is watching the key.
    tab();
    poll();
    EXPECT_EQ(heading("paceHeading"), "Patrol: Eager") << "no polling before the tab is shown";
    tab().show();
    poll();
    EXPECT_EQ(heading("paceHeading"), "Patrol: Eager · every 5 s");
    altHeld = false;
    poll();
    EXPECT_EQ(heading("paceHeading"), "Patrol: Eager");
    altHeld = true;
    poll();
    // Alt is still held at this point, so the seconds have to go because of the hiding, with no
    // further poll to remove them.
    tab().hide();
    EXPECT_EQ(heading("paceHeading"), "Patrol: Eager") << "hidden: the key counts as released";
    // Hiding must also cancel the scheduled check, or the hidden tab would go on waking up to look
    // at the key.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(GeneralSettingsTest, RowsStepperStopsAtThreeAndTen) {
    auto* rows = child<QSpinBox>(tab(), "rowsShown");
    // The label is part of the spin box's own text, so it is compared together with the number.
    EXPECT_EQ(rows->text(), "Rows shown in popover: 5");
    rows->setValue(10);
    // A step past the upper end has no effect: the value stays at 10 and the store with it. The
    // lower end at 3 is tried the same way below.
    rows->stepBy(1);
    EXPECT_EQ(settings->rowsShown(), 10);
    EXPECT_EQ(rows->text(), "Rows shown in popover: 10");
    rows->setValue(3);
    rows->stepBy(-1);
    EXPECT_EQ(settings->rowsShown(), 3);
    settings->setRowsShown(7);
    EXPECT_EQ(rows->value(), 7);
}

// The wheel over a slider or the rows stepper scrolls the page until the user focuses the
// control; only then does it change the setting.
TEST_F(GeneralSettingsTest, TheWheelChangesAControlOnlyOnceItHasFocus) {
    // setFocus gives a control the focus only in an active window, so without this the second half
    // of each round would fail.
    activate();
    // Sends three downward turns to the middle of the control. An angle of -120 is one notch of a
    // common wheel.
    const auto wheel = [](QWidget* control) {
        const QPointF at(control->width() / 2.0, control->height() / 2.0);
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &event);
        }
    };
    const char* names[] = {"sensitivitySlider", "paceSlider", "rowsShown"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto* control = child<QWidget>(tab(), name);
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
        // The first control may have received the focus when the window opened, which would spoil
        // the unfocused half.
        control->clearFocus();
        // All three settings are remembered, so the unfocused wheel is shown to change none of
        // them, whichever control it is over. They are read anew each round because the round
        // before has moved one.
        const LimitsSetting limits = settings->limitsSetting();
        const double pollInterval = settings->pollInterval();
        const int64_t rowsShown = settings->rowsShown();
        wheel(control);
        EXPECT_EQ(settings->limitsSetting(), limits);
        EXPECT_EQ(settings->pollInterval(), pollInterval);
        EXPECT_EQ(settings->rowsShown(), rowsShown);

        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        wheel(control);
        // Just one of the three belongs to the control in hand, so a single difference is enough.
        // Both sliders start at 2 and the rows at 5, above their lower ends, so turning down has
        // room to act.
        EXPECT_TRUE(settings->limitsSetting() != limits ||
                    settings->pollInterval() != pollInterval || settings->rowsShown() != rowsShown)
            << "focused, it takes the wheel";
    }
}

// In the settings window's width every Advanced title shows whole, each above its field and
// all starting at the same edge.
TEST_F(GeneralSettingsTest, AdvancedTitlesShowWholeAndAlign) {
    // The window's 480 pixels less a margin of 20 on either side leave 440 for the tab.
    tab().resize(480 - 2 * 20, 600);
    tab().show();
    child<QToolButton>(tab(), "advancedToggle")->click();
    // The layout of the part just opened has to be done first, as the checks below read positions
    // and widths.
    QCoreApplication::processEvents();
    const char* names[] = {"cpuThresholdField", "cpuWindowField",     "memoryThresholdField",
                           "memoryWindowField", "diskThresholdField", "diskWindowField"};
    std::optional<int> left;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        LimitField* limit = field(name);
        // Begins with the first label found, so that there is something to look at if no title
        // belongs to the field.
        auto* title = qobject_cast<QLabel*>(
            child<QWidget>(tab(), "advancedLimits")->findChildren<QLabel*>().value(0));
        // A title is tied to its field as the editor's buddy, which also moves the focus there by
        // keyboard. The test uses that link and not the order of the labels.
        for (QLabel* label : child<QWidget>(tab(), "advancedLimits")->findChildren<QLabel*>()) {
            if (label->buddy() == limit->editor()) title = label;
        }
        // Fails when the loop found no match and the first label is still in place.
        ASSERT_EQ(title->buddy(), limit->editor());
        // The text's full width must fit into the label, or its end would be cut off.
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()))
            << title->text().toStdString();
        EXPECT_LE(title->geometry().bottom(), limit->geometry().top()) << "above its field";
        // The first title sets the edge, and the later ones are held against it. This relies on
        // the titles sharing one parent, as x() counts from the parent's left side.
        if (!left) left = title->x();
        EXPECT_EQ(title->x(), *left);
    }
}

TEST_F(GeneralSettingsTest, MuteBarkIsTheStoredSwitch) {
    auto* mute = child<QCheckBox>(tab(), "muteBark");
    mute->click();
    EXPECT_TRUE(settings->soundMuted());
    // The way back goes through the store, so the box has to follow it and not just its own
    // clicks.
    settings->setSoundMuted(false);
    EXPECT_FALSE(mute->isChecked());
}

TEST_F(GeneralSettingsTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    auto* toggle = child<QCheckBox>(tab(), "launchAtLogin");
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    QFile entry(autostartFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The path holds a space, so it must stand in quotes, or a desktop would take the part before
    // the space as the program. The newlines on both sides make sure that this is the whole line.
    EXPECT_TRUE(entry.readAll().contains("\nExec=\"/opt/yipp dir/yippYippCPU\"\n"));
    EXPECT_FALSE(child<QWidget>(tab(), "launchErrorRow")->isVisibleTo(&tab()));
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    // Switching off deletes the entry instead of leaving a disabled one behind.
    EXPECT_FALSE(QFile::exists(autostartFile()));
}

TEST_F(GeneralSettingsTest, AFailedChangeShowsWhyAndSnapsBack) {
    // A file where the autostart folder belongs: no one, root included, can make the folder.
    ASSERT_TRUE(QDir().mkpath(configFolder()));
    QFile blocker(configFolder() + "/autostart");
    // Opening for writing is what creates the empty file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto* toggle = child<QCheckBox>(tab(), "launchAtLogin");
    // Building the tab comes after the obstacle is in place, and the failure is met on the click,
    // when the folder has to be made.
    toggle->click();
    EXPECT_FALSE(toggle->isChecked()) << "the toggle shows the real state";
    EXPECT_TRUE(child<QWidget>(tab(), "launchErrorRow")->isVisibleTo(&tab()));
    // The system's own reason follows the colon and differs between machines, so the text is
    // checked up to there.
    EXPECT_TRUE(child<QLabel>(tab(), "launchErrorText")
                    ->text()
                    .startsWith("Couldn't turn on launch at login: creating " + configFolder() +
                                "/autostart: "));
    EXPECT_EQ(child<QPushButton>(tab(), "openAutostartFolder")->text(), "Open Autostart Folder…");

    child<QPushButton>(tab(), "openAutostartFolder")->click();
    // With a plain file in its place there is no autostart folder to open, so the button falls
    // back to the folder above it.
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], QUrl::fromLocalFile(configFolder())) << "the folder itself is not one";

    activate();
    EXPECT_FALSE(child<QWidget>(tab(), "launchErrorRow")->isVisibleTo(&tab()))
        << "the error is cleared when the window comes back";
}

TEST_F(GeneralSettingsTest, StatusIsReadAgainWhenTheWindowBecomesActive) {
    auto* toggle = child<QCheckBox>(tab(), "launchAtLogin");
    // Writes the entry behind the tab's back, as another program would. An empty result means that
    // there was no error. The tab already exists, because the line above built it to find the
    // toggle.
    ASSERT_TRUE(AutostartEntry(configFolder().toStdString(), "/bin/true").set(true) ==
                std::nullopt);
    EXPECT_FALSE(toggle->isChecked()) << "nothing reads the folder in the background";
    activate();
    EXPECT_TRUE(toggle->isChecked());

    // Now that the autostart folder exists, the same button opens it directly and not the folder
    // above.
    child<QPushButton>(tab(), "openAutostartFolder")->click();
    EXPECT_EQ(openedUrls.back(), QUrl::fromLocalFile(configFolder() + "/autostart"));
}

}  // namespace
}  // namespace yipp
