/*
 * Builds the About window from the application's icon, name, version, description and linked
 * credits. present() keeps to a single dialog: it makes one when none exists, then shows it and
 * brings it to the front. Closing deletes the dialog, which clears the guarded pointer in
 * present(), so the next call builds a new one. The icon is drawn again when the application's
 * icon changes, while the credits are composed once, in the constructor.
 */
#include "app/shell/about_dialog.hpp"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "app/desktop/session/resource_paths.hpp"
#include "app/desktop/x11_transient_parent.hpp"

namespace yipp {

namespace {

constexpr int iconSide = 64;
constexpr int linkMarkSide = 11;

// The link mark in the label colour, inline as a data URL: rich text cannot tint an image.
QString linkMark(const QColor& ink) {
    // Drawn at twice the size it is shown at, 22 pixels for 11, to stay sharp on dense screens.
    QImage image(linkMarkSide * 2, linkMarkSide * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(QStringLiteral(":/glyphs/link.svg")).render(&painter);
    // SourceIn keeps the fill only where the glyph has already painted, in proportion to its
    // alpha. The rectangle thus recolours the mark and leaves the rest transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), ink);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(linkMarkSide);
}

// The non-breaking space keeps the mark on the same line as the start of its text. Both strings
// enter the markup unescaped, so callers must pass text that is already valid there.
QString link(const QString& mark, const QString& url, const QString& text) {
    return mark + QStringLiteral("&nbsp;<a href=\"%1\">%2</a>").arg(url, text);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), icon_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("About yippYippCPU"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    icon_->setObjectName(QStringLiteral("aboutIcon"));
    icon_->setAlignment(Qt::AlignCenter);
    showIcon();
    layout->addWidget(icon_);

    auto* name = new QLabel(QStringLiteral("<b>yippYippCPU</b>"), this);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    for (const QString& line : {versionText(), descriptionText()}) {
        auto* label = new QLabel(line, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    // Stays empty when the sound is not found; creditsHtml() then names the licence without a
    // link.
    QUrl bark;
    if (const auto found =
            ResourcePaths::fromEnvironment().findSound(QStringLiteral("bark-pixel.wav")))
        bark = QUrl::fromLocalFile(*found);
    auto* credits = new QLabel(creditsHtml(palette().color(QPalette::WindowText), bark), this);
    credits->setObjectName(QStringLiteral("aboutCredits"));
    credits->setAlignment(Qt::AlignCenter);
    // Clicked links go to the desktop's URL handler, including the one to the local sound file.
    credits->setOpenExternalLinks(true);
    credits->setTextFormat(Qt::RichText);
    QFont small = credits->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    credits->setFont(small);
    layout->addSpacing(8);
    layout->addWidget(credits);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    // Since closing deletes the dialog, it has to be created with new, as present() does.
    setAttribute(Qt::WA_DeleteOnClose);
}

// The returned reference is good only until the dialog is closed and deleted, so callers should
// not keep it.
AboutDialog& AboutDialog::present() {
    static QPointer<AboutDialog> shared;
    if (!shared) shared = new AboutDialog;
    shared->show();
    dropHiddenTransientParent(*shared);
    shared->raise();
    shared->activateWindow();
    return *shared;
}

bool AboutDialog::event(QEvent* event) {
    // The application's icon follows the chosen breed; so does this one.
    if (event->type() == QEvent::ApplicationWindowIconChange) showIcon();
    return QDialog::event(event);
}

void AboutDialog::showIcon() {
    QIcon icon = QApplication::windowIcon();
    // A null icon would yield an empty pixmap, so the bundled icon stands in when the application
    // has none set.
    if (icon.isNull()) icon = QIcon(QStringLiteral(":/icons/yippYippCPU.svg"));
    // At a ratio of 2 this asks for 128 pixels to fill the 64-point side.
    icon_->setPixmap(icon.pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
}

QString AboutDialog::versionText() {
    // QStringLiteral needs a literal at compile time, so YIPP_VERSION must expand to a quoted
    // string.
    return QStringLiteral("Version %1").arg(QStringLiteral(YIPP_VERSION));
}

QString AboutDialog::descriptionText() {
    return QStringLiteral("A small dog in your tray that barks when an app hogs your computer.");
}

QString AboutDialog::creditsHtml(const QColor& ink, const QUrl& bark) {
    // The mark is drawn and encoded once, then repeated in front of each link.
    const QString mark = linkMark(ink);
    const QString barkLine =
        bark.isEmpty() ? QStringLiteral("Bark synthesised for this project, CC0")
                       : QStringLiteral("Bark synthesised for this project, ") +
                             link(mark, bark.toString(QUrl::FullyEncoded), QStringLiteral("CC0"));
    return QStringLiteral("Made by the yippYippCPU developers<br>") + barkLine +
           QStringLiteral("<br>Built with ") +
           link(mark, QStringLiteral("https://www.qt.io"), QStringLiteral("Qt")) +
           QStringLiteral(" and ") +
           link(mark, QStringLiteral("https://github.com/nlohmann/json"),
                QStringLiteral("nlohmann/json"));
}

}  // namespace yipp
