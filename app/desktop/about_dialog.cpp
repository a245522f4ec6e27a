/*
 * Builds a centred column of icon, name, version, description and credits above a Close button,
 * with the longer texts supplied by the functions after the constructor.
 */
#include "app/desktop/about_dialog.hpp"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace yipp {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About yippYippCPU"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto* icon = new QLabel(this);
    // The leading colon points into the resources built into the program, not to a file on disk.
    icon->setPixmap(QIcon(QStringLiteral(":/icons/yippYippCPU.svg")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* name = new QLabel(QStringLiteral("<b>yippYippCPU</b>"), this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    for (const QString& line : {versionText(), descriptionText()}) {
        auto* label = new QLabel(line, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    auto* credits = new QLabel(creditsHtml(), this);
    credits->setAlignment(Qt::AlignCenter);
    // Without this, a click on a link would only emit `linkActivated` and open nothing.
    credits->setOpenExternalLinks(true);
    credits->setTextFormat(Qt::RichText);
    QFont small = credits->font();
    // Scaled from the label's own font, so it follows the user's setting: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    credits->setFont(small);
    layout->addSpacing(8);
    layout->addWidget(credits);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as `rejected`.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    // Closing also deletes the dialog, so it must be created with `new`, and no plain pointer to
    // it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
}

QString AboutDialog::versionText() {
    // `YIPP_VERSION` has to be a string literal, since `QStringLiteral` builds its data at compile
    // time.
    return QStringLiteral("Version %1").arg(QStringLiteral(YIPP_VERSION));
}

QString AboutDialog::descriptionText() {
    return QStringLiteral("A small dog in your tray that barks when an app hogs your computer.");
}

QString AboutDialog::creditsHtml() {
    return QStringLiteral(
        "Made by the yippYippCPU developers<br>"
        "Bark synthesised for this project, CC0<br>"
        "Built with <a href=\"https://www.qt.io\">Qt</a> and "
        "<a href=\"https://github.com/nlohmann/json\">nlohmann/json</a>");
}

}  // namespace yipp
