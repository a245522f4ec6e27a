#include "app/settings/settings_view.hpp"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/dog/symbol_glyph.hpp"
#include "app/settings/dog_settings.hpp"
#include "app/settings/exception_settings.hpp"
#include "app/settings/general_settings.hpp"
#include "app/widgets/window_keys.hpp"

namespace yipp {

namespace {

// A black-on-white glyph as ink of `colour`: black is opaque ink, white (the gaps a glyph
// cuts with white strokes) is see-through.
QPixmap inked(const SymbolGlyph& glyph, const QColor& colour) {
    const QSizeF size = glyph.size();
    const int side = static_cast<int>(std::ceil(std::max(size.width(), size.height())));
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    glyph.render(painter,
                 QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size));
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int ink = qAlpha(line[x]) * (255 - qGray(line[x])) / 255;
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), ink);
        }
    }
    return QPixmap::fromImage(image);
}

// The theme's icon when it has one; else our glyph, inked in the palette's text colour so it
// shows on light and dark themes alike.
QIcon tabIcon(const QString& themeName, const std::string& glyphName, const QPalette& palette) {
    QIcon fallback;
    for (double pointSize : {16.0, 24.0, 32.0}) {
        if (const std::optional<SymbolGlyph> glyph = SymbolGlyph::load(glyphName, pointSize)) {
            fallback.addPixmap(inked(*glyph, palette.color(QPalette::WindowText)));
        }
    }
    return themeName.isEmpty() ? fallback : QIcon::fromTheme(themeName, fallback);
}

// Tabs scroll when their content is taller than the fixed window.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: Tab goes to its controls, and the area scrolls to show each.
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

}  // namespace

SettingsView::SettingsView(const SettingsServices& services, QWidget* parent)
    : QWidget(parent),
      settings_(services.settings),
      tabs_(new QTabWidget(this)),
      general_(new GeneralSettings(services)),
      dog_(new DogSettings(services)),
      exceptions_(new ExceptionSettings(services)),
      saveProblem_(new QLabel(QString::fromUtf8(saveFailedText), this)) {
    setFixedSize(fixedSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(tabs_);
    saveProblem_->setTextFormat(Qt::PlainText);
    saveProblem_->setWordWrap(true);
    layout->addWidget(saveProblem_);
    token_ = settings_->addObserver([this](SettingsField) { refreshSaveProblem(); });
    refreshSaveProblem();
    const QPalette& colours = palette();
    tabs_->addTab(scrolling(general_, tabs_), tabIcon("preferences-system", "gearshape", colours),
                  "General");
    // No icon theme has a paw print, so the Dog tab always wears our own.
    tabs_->addTab(scrolling(dog_, tabs_), tabIcon("", "pawprint", colours), "Dog");
    tabs_->addTab(scrolling(exceptions_, tabs_), tabIcon("view-hidden", "eye.slash", colours),
                  "Exceptions");
    closeOnEscapeAndCtrlW(this);
}

SettingsView::~SettingsView() {
    settings_->removeObserver(token_);
}

void SettingsView::refreshSaveProblem() {
    saveProblem_->setVisible(settings_->saveFailed());
}

}  // namespace yipp
