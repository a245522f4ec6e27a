/*
 * Checks the tab that lists the user's exceptions: apps with a bigger memory bowl, ignored ones
 * and snoozed ones. Most tests write to the settings store, let the tab catch up, and read the
 * rows by object name; then they use a row's picker or button and look at the store again. The
 * static helpers for labels, sorting and dates are also tested without a tab. Forgetting what is
 * usual goes through a question whose answer arrives later, so the fixture keeps the questions and
 * the pending callback.
 */
#include "app/settings/exception_settings.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include "app/settings/settings_style.hpp"
#include "tests/app/settings/settings_window_fixture.hpp"

namespace yipp {
namespace {

class ExceptionSettingsTest : public testing::SettingsWindowFixture {
protected:
    // Built on first use, so a test can fill the store before the tab exists or after, and
    // services() is read at that first call.
    ExceptionSettings& tab() {
        if (!tab_) tab_ = std::make_unique<ExceptionSettings>(services());
        return *tab_;
    }

    QWidget* section(const char* name) { return child<QWidget>(tab(), name); }

    // Settles first so that pending updates are in. Tests call this again after each change
    // instead of keeping the pointers, since a change can alter which rows there are.
    std::vector<QWidget*> rows(const char* sectionName) {
        settle();
        std::vector<QWidget*> found;
        for (QWidget* row : section(sectionName)->findChildren<QWidget*>("exceptionRow")) {
            found.push_back(row);
        }
        return found;
    }

    QStringList labels(const char* sectionName) {
        QStringList found;
        for (QWidget* row : rows(sectionName)) found << child<QLabel>(*row, "rowLabel")->text();
        return found;
    }

    // Gives an empty string when the section has no such label, which is the case once it has
    // rows.
    QString emptyText(const char* sectionName) {
        settle();
        auto* label = section(sectionName)->findChild<QLabel*>("emptyText");
        return label == nullptr ? QString() : label->text();
    }

    // Looks for the visible text, so a renamed button is reported by the name that was expected.
    static QPushButton* button(QWidget* row, const QString& text) {
        for (QPushButton* candidate : row->findChildren<QPushButton*>()) {
            if (candidate->text() == text) return candidate;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    static QStringList items(const QComboBox& picker) {
        QStringList found;
        for (int i = 0; i < picker.count(); ++i) found << picker.itemText(i);
        return found;
    }

    // A pointer so that a test can destroy the tab halfway. As a member of the derived class it
    // also goes before the fixture's own members, so the store outlives the tab.
    std::unique_ptr<ExceptionSettings> tab_;
};

// By label these three sort as Zoom, arc, blender, whatever order a test adds them in.
const EntityKey zoom = EntityKey::app("Zoom");
const EntityKey arc = EntityKey::app("arc");
const EntityKey blender = EntityKey::process("/usr/bin/blender");

TEST_F(ExceptionSettingsTest, EmptyListsSayWhereEntriesComeFrom) {
    EXPECT_EQ(emptyText("bowlRows"),
              "Every app eats from the regular bowl. Pick a bigger one from an app's ⋯ menu.");
    EXPECT_EQ(emptyText("ignoredRows"), "Nothing ignored yet.");
    EXPECT_EQ(emptyText("snoozedRows"), "No snoozes right now.");
    EXPECT_EQ(child<QPushButton>(tab(), "forgetUsual")->text(), "Forget what's usual…");
}

TEST_F(ExceptionSettingsTest, LabelsAreNamesWhenKnownElseTheKeysOwnString) {
    // Knows a single app; for any other id it returns nothing, and the label falls back to the
    // key's own string.
    const AppNameLookup names = [](const std::string& bundleID) -> std::optional<std::string> {
        if (bundleID == "org.mozilla.firefox") return "Firefox";
        return std::nullopt;
    };
    EXPECT_EQ(ExceptionSettings::label(EntityKey::app("org.mozilla.firefox"), names), "Firefox");
    EXPECT_EQ(ExceptionSettings::label(EntityKey::app("gone.app"), names), "gone.app");
    EXPECT_EQ(ExceptionSettings::label(blender, names), "blender")
        << "an executable not running now goes by its file name";
    // Asked with the full path. Its answer wins over the file name, which would be "clang" here.
    const ProcessNameLookup running = [](const std::string& path) -> std::optional<std::string> {
        if (path == "/usr/lib/llvm-14/bin/clang") return "clang++";
        return std::nullopt;
    };
    EXPECT_EQ(
        ExceptionSettings::label(EntityKey::process("/usr/lib/llvm-14/bin/clang"), names, running),
        "clang++")
        << "running, it goes by the name the popover shows";
    // An empty lookup is allowed and counts as knowing no names.
    EXPECT_EQ(ExceptionSettings::label(EntityKey::app("org.mozilla.firefox"), {}),
              "org.mozilla.firefox");
}

TEST_F(ExceptionSettingsTest, SortsByLabelInPlainStringOrder) {
    // No names are known, so app labels are the keys' own strings. Sorted by key instead, the
    // executable would come first, as "/" is below every letter. The two accented names agree in
    // their first letter once composed, and then "a" goes before "c".
    const std::vector<EntityKey> sorted = ExceptionSettings::sortedByLabel(
        {arc, EntityKey::app("\u00e9clair"), blender, zoom, EntityKey::app("e\u0301a")}, {});
    std::vector<std::string> payloads;
    for (const EntityKey& key : sorted) payloads.push_back(key.payload());
    // Capitals before small letters, an executable by its file name; e + combining accent
    // composes to é.
    EXPECT_EQ(payloads, (std::vector<std::string>{"Zoom", "arc", "/usr/bin/blender", "e\u0301a",
                                                  "\u00e9clair"}));
}

TEST_F(ExceptionSettingsTest, BowlRowsPickAndRemove) {
    // Stored in the opposite order to the labels, so the sorted rows can't come from the order of
    // adding.
    settings->setBowl(Bowl::huge, arc);
    settings->setBowl(Bowl::big, zoom);
    EXPECT_EQ(labels("bowlRows"), (QStringList{"Zoom", "arc"}));
    EXPECT_TRUE(emptyText("bowlRows").isEmpty());
    auto* zoomPicker = rows("bowlRows")[0]->findChild<QComboBox*>();
    ASSERT_NE(zoomPicker, nullptr);
    // The picker's entries run from regular to bottomless, so index 1 is the big bowl.
    EXPECT_EQ(zoomPicker->currentIndex(), 1);
    EXPECT_EQ(rows("bowlRows")[0]->toolTip(), "Zoom");
    EXPECT_EQ(items(*zoomPicker), (QStringList{"Regular", "Big — a bit more", "Huge — lots more",
                                               "Bottomless — never bark about memory"}));

    zoomPicker->setCurrentIndex(3);
    EXPECT_EQ(settings->bowl(zoom), Bowl::bottomless);
    EXPECT_EQ(labels("bowlRows"), (QStringList{"Zoom", "arc"})) << "bottomless stays listed";

    // Choosing regular erases the entry instead of storing a regular bowl, and that is why the row
    // goes away. Bottomless is an exception like the others and stays.
    rows("bowlRows")[0]->findChild<QComboBox*>()->setCurrentIndex(0);
    EXPECT_EQ(settings->bowls().count(zoom), 0u);
    EXPECT_EQ(labels("bowlRows"), (QStringList{"arc"})) << "regular leaves the list";
}

// The amounts grow with the bowl: big is one and a half times the regular 2.4 GB, so 3.6, and huge
// is twice as much, so 4.8.
TEST_F(ExceptionSettingsTest, HoldingAltShowsTheMemoryAllowances) {
    settings->setBowl(Bowl::big, zoom);
    // The key is polled only while the tab is visible, so it is shown before the first poll.
    tab().show();
    altHeld = true;
    poll();
    // Balanced: 0.15 of 16 GiB is 2.4 GiB.
    EXPECT_EQ(items(*rows("bowlRows")[0]->findChild<QComboBox*>()),
              (QStringList{"Regular — up to 2.4 GB", "Big — up to 3.6 GB", "Huge — up to 4.8 GB",
                           "Bottomless — no memory limit"}));
    // 0.05 × 16 × 1024 is 819.2, below one gigabyte and therefore written in megabytes. The texts
    // change with the limits alone, without another poll.
    settings->setLimitsSetting(LimitsSetting::preset(Sensitivity::paranoid));
    EXPECT_EQ(rows("bowlRows")[0]->findChild<QComboBox*>()->itemText(0), "Regular — up to 819.2 MB")
        << "0.05 of 16 GiB";
    altHeld = false;
    poll();
    EXPECT_EQ(rows("bowlRows")[0]->findChild<QComboBox*>()->itemText(0), "Regular");
    // Hiding has to cancel the timer as well, which leaves the fake clock with nothing pending.
    tab().hide();
    EXPECT_EQ(clock.pendingCount(), 0u) << "no polling while off screen";
}

TEST_F(ExceptionSettingsTest, NamesShowAsPlainTextInLabelsAndTooltips) {
    // The tag contains no slash, so the whole "<h1>BIG & bold" after the last slash is the file
    // name and hence the label.
    const EntityKey hostile = EntityKey::process("/opt/<h1>BIG & bold");
    settings->alwaysIgnore(hostile);
    settings->setBowl(Bowl::big, hostile);
    for (const char* section : {"ignoredRows", "bowlRows"}) {
        SCOPED_TRACE(section);
        // at() throws when the section has no row, where plain indexing would read past the end.
        QWidget* row = rows(section).at(0);
        auto* label = child<QLabel>(*row, "rowLabel");
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), "<h1>BIG & bold");
        auto* path = child<QLabel>(*row, "rowPath");
        EXPECT_EQ(path->textFormat(), Qt::PlainText);
        EXPECT_EQ(path->text(), "/opt/<h1>BIG & bold");
        for (const QString& tip : {label->toolTip(), path->toolTip(), row->toolTip()}) {
            if (tip.isEmpty()) continue;
            // QToolTip renders what it takes for markup; rendered, it must be the path itself.
            QTextDocument shown;
            // Makes the same choice as QToolTip, so the test holds whether the tab escapes the
            // path as HTML or hands it over as plain text, as long as the user gets to read the
            // path.
            if (Qt::mightBeRichText(tip)) {
                shown.setHtml(tip);
            } else {
                shown.setPlainText(tip);
            }
            EXPECT_EQ(shown.toPlainText(), "/opt/<h1>BIG & bold") << tip.toStdString();
        }
    }
}

TEST_F(ExceptionSettingsTest, IgnoredRowsAreSortedAndRemovable) {
    settings->alwaysIgnore(arc);
    settings->alwaysIgnore(blender);
    settings->alwaysIgnore(zoom);
    EXPECT_EQ(labels("ignoredRows"), (QStringList{"Zoom", "arc", "blender"}));
    EXPECT_EQ(child<QLabel>(*rows("ignoredRows")[2], "rowLabel")->toolTip(), "/usr/bin/blender");
    EXPECT_EQ(child<QLabel>(*rows("ignoredRows")[2], "rowPath")->text(), "/usr/bin/blender")
        << "the path is the second line";
    // An app's key is no file path, so its row has no second line.
    EXPECT_EQ(rows("ignoredRows")[0]->findChild<QLabel*>("rowPath"), nullptr) << "apps have none";

    button(rows("ignoredRows")[0], "Remove")->click();
    EXPECT_EQ(settings->ignoreList(), (std::unordered_set<EntityKey>{arc, blender}));
    EXPECT_EQ(labels("ignoredRows"), (QStringList{"arc", "blender"}));

    // The list is read again for each click, so index 0 is the next entry left. Removing the last
    // one brings back the text for the empty list.
    button(rows("ignoredRows")[0], "Remove")->click();
    button(rows("ignoredRows")[0], "Remove")->click();
    EXPECT_EQ(emptyText("ignoredRows"), "Nothing ignored yet.");
}

TEST_F(ExceptionSettingsTest, SnoozesAreListedByEndDateAndCancellable) {
    tab().setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Built in local time, so the expected 3:40 holds in whatever time zone the test runs.
    const QDateTime early(QDate(2025, 3, 5), QTime(15, 40));
    const QDateTime late(QDate(2025, 3, 6), QTime(6, 0));
    // arc ends first, although Zoom would lead by label. blender ends a minute after Zoom, so no
    // two ends are equal and the order is fixed.
    settings->snooze(arc, Date::fromUnix(static_cast<double>(early.toSecsSinceEpoch())));
    settings->snooze(zoom, Date::fromUnix(static_cast<double>(late.toSecsSinceEpoch())));
    settings->snooze(blender, Date::fromUnix(static_cast<double>(late.toSecsSinceEpoch()) + 60));
    EXPECT_EQ(labels("snoozedRows"), (QStringList{"arc", "Zoom", "blender"}))
        << "by end, whatever the labels";
    const QString until = child<QLabel>(*rows("snoozedRows")[0], "untilText")->text();
    // Start and end are checked apart because the space before "PM" is an ordinary one or a narrow
    // no-break one, depending on Qt's locale data.
    EXPECT_TRUE(until.startsWith("until Mar 5, 2025 3:40")) << until.toStdString();
    EXPECT_TRUE(until.endsWith("PM")) << until.toStdString();

    // Index 1 is Zoom in the order by end.
    button(rows("snoozedRows")[1], "Cancel")->click();
    EXPECT_EQ(settings->snoozes().count(zoom), 0u);
    EXPECT_EQ(labels("snoozedRows"), (QStringList{"arc", "blender"}));
}

TEST_F(ExceptionSettingsTest, UntilTextFollowsTheLocale) {
    const QDateTime when(QDate(2025, 3, 5), QTime(15, 40));
    const Date date = Date::fromUnix(static_cast<double>(when.toSecsSinceEpoch()));
    EXPECT_EQ(ExceptionSettings::untilText(date, QLocale(QLocale::German, QLocale::Germany)),
              "until 5. März 2025 15:40");
}

// Without a prompt of its own the tab asks in a message box whose action is named and red.
TEST_F(ExceptionSettingsTest, TheForgetQuestionsButtonIsNamedAndRed) {
    // A copy of the services with an empty confirm callback, which makes the tab put up its own
    // message box.
    SettingsServices plain = services();
    plain.confirm = {};
    ExceptionSettings tab(plain);
    child<QPushButton>(tab, "forgetUsual")->click();
    // The click has to return with the box still open: a box that ran its own event loop would
    // hold the test at the click. It is a child of the tab, which is how it can be found.
    auto* box = tab.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    auto* action = box->findChild<QPushButton*>("destructiveAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Forget");
    // The style and a size are applied by hand, so the grabbed face has its final colour even if
    // the box hasn't been laid out on screen.
    action->ensurePolished();
    action->resize(action->sizeHint());
    const QImage face = action->grab().toImage();
    EXPECT_EQ(face.pixelColor(4, face.height() / 2), SettingsStyle::destructiveColor());
    box->reject();
}

TEST_F(ExceptionSettingsTest, ForgetAsksFirstAndCallsBackOnlyOnForget) {
    auto* forget = child<QPushButton>(tab(), "forgetUsual");
    forget->click();
    // The fixture records the question and answers nothing yet, so the tab stays in its confirming
    // state until pendingAnswer is called.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Forget what's usual for every app?");
    EXPECT_EQ(questions[0].message,
              "The dog relearns each app's usual usage over the next few hours.");
    EXPECT_EQ(questions[0].destructiveAction, "Forget");
    EXPECT_TRUE(tab().isConfirmingForget());
    forget->click();
    EXPECT_EQ(questions.size(), 1u) << "one question at a time";

    // Either answer ends the confirming state; otherwise the button would stay dead after a
    // refusal, as a click during an open question is ignored.
    pendingAnswer(false);
    EXPECT_EQ(forgetCalls, 0) << "dismissing calls nothing";
    EXPECT_FALSE(tab().isConfirmingForget());

    forget->click();
    pendingAnswer(true);
    EXPECT_EQ(forgetCalls, 1);
    EXPECT_FALSE(tab().isConfirmingForget());
}

TEST_F(ExceptionSettingsTest, AnAnswerAfterTheTabIsGoneIsIgnored) {
    child<QPushButton>(tab(), "forgetUsual")->click();
    // The question outlives the tab, and the callback still held by the fixture must notice that
    // the tab is gone: a yes that comes afterwards may neither touch it nor forget anything.
    tab_.reset();
    pendingAnswer(true);
    EXPECT_EQ(forgetCalls, 0);
}

}  // namespace
}  // namespace yipp
