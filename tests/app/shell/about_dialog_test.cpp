/*
 * Checks the dialog's texts, the HTML of its credits and the life of its one shared window. The
 * first test builds a dialog of its own and the second needs only the static creditsHtml, while
 * the last goes through present(), which hands out the shared window. That test also changes the
 * application's window icon, which is global state, so it closes the window and clears the icon
 * before it ends.
 */
#include "app/shell/about_dialog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>

namespace yipp {
namespace {

const QLabel& labelNamed(const QWidget& dialog, const char* name) {
    // The label must exist: findChild gives null for an unknown name and the result is
    // dereferenced here.
    return *dialog.findChild<QLabel*>(QString::fromLatin1(name));
}

TEST(AboutDialog, ShowsThisBuildsVersionTheDescriptionAndTheCredits) {
    AboutDialog dialog;
    // The dialog lives on the stack, so Qt must not delete it when it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(AboutDialog::versionText()));
    EXPECT_TRUE(AboutDialog::versionText().contains(QStringLiteral(YIPP_VERSION)));
    EXPECT_TRUE(texts.contains(AboutDialog::descriptionText()));
    EXPECT_EQ(texts.filter(QStringLiteral("<a href=")).size(), 1) << "one label of credits";
}

TEST(AboutDialog, EveryLinkHasItsMarkAndTheBarkLinksToTheRecording) {
    const QUrl bark = QUrl::fromLocalFile(QStringLiteral("/opt/sounds/bark-pixel.wav"));
    const QString credits = AboutDialog::creditsHtml(Qt::black, bark);
    EXPECT_EQ(credits.count(QStringLiteral("<img src=\"data:image/png;base64,")), 3);
    EXPECT_EQ(credits.count(QStringLiteral("<a href=")), 3);
    EXPECT_TRUE(credits.contains(QStringLiteral("<a href=\"file:///opt/sounds/bark-pixel.wav\">")));
    EXPECT_FALSE(AboutDialog::creditsHtml(Qt::black).contains(QStringLiteral("file:")))
        << "no recording installed: no link to it";
}

TEST(AboutDialog, OneWindowRaisedAgainWithTheBreedsIcon) {
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(red)));
    AboutDialog& first = AboutDialog::present();
    AboutDialog& second = AboutDialog::present();
    EXPECT_EQ(&first, &second);
    int open = 0;
    // The cast gives null for windows of other classes, so only visible About windows are counted.
    for (const QWidget* window : QApplication::topLevelWidgets())
        open += qobject_cast<const AboutDialog*>(window) && window->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1);
    // The pixmap is fetched at each call, so the later check sees what the label shows by then.
    const auto centre = [&first] {
        return labelNamed(first, "aboutIcon").pixmap().toImage().pixelColor(32, 32);
    };
    EXPECT_EQ(centre(), QColor(Qt::red));

    QImage blue = red;
    blue.fill(Qt::blue);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(blue)));  // another breed chosen
    EXPECT_EQ(centre(), QColor(Qt::blue));

    first.close();
    // Deletion on close is only posted as an event, and no event loop runs here to deliver it.
    // After this call first and second refer to a deleted window and must not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AboutDialog& again = AboutDialog::present();
    EXPECT_TRUE(again.isVisible()) << "closed, it is made anew";
    again.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace yipp
