/*
 * Builds the About dialog without showing it and looks for its version, description and credits
 * among its labels.
 */
#include "app/desktop/about_dialog.hpp"

#include <gtest/gtest.h>

#include <QLabel>

namespace yipp {
namespace {

TEST(AboutDialog, ShowsVersionDescriptionAndCredits) {
    AboutDialog dialog;
    // The dialog lives on the stack, so Qt must not delete it on close.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Version " YIPP_VERSION)));
    EXPECT_TRUE(texts.contains(AboutDialog::descriptionText()));
    EXPECT_TRUE(texts.contains(AboutDialog::creditsHtml()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About yippYippCPU"));
}

}  // namespace
}  // namespace yipp
