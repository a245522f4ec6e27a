/*
 * Two views about stopped programs: a tinted notice with a dismiss button, and a titled list of
 * name and detail rows. The notice just passes its button's click on as dismissed() and stays
 * visible until its owner acts. The section keeps a copy of the rows it last showed, which lets
 * present() skip equal input and lets rowTexts() answer without reading the labels.
 */
#include "app/popover/stopped_views.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/popover/popover_style.hpp"
#include "app/text/kill_texts.hpp"
#include "app/widgets/wrapping_label.hpp"

namespace yipp {

namespace {

constexpr double noticeSize = 12;
constexpr double sectionSize = 11;
constexpr int noticePadding = 6;
constexpr int rowIndent = 6;
constexpr double noticeTintOpacity = 0.12;

// The length comes from the view, so the text needs no terminating null.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

StoppedNotice::StoppedNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stoppedNotice"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // object name set above limits the tint to the notice itself, leaving its children alone.
    setAttribute(Qt::WA_StyledBackground);
    QColor tint = PopoverStyle::orange();
    // An opacity of 0.12 is roughly 31 of 255; the HexArgb form below keeps it in the colour's
    // name.
    tint.setAlphaF(static_cast<float>(noticeTintOpacity));
    setStyleSheet(QStringLiteral("#stoppedNotice { background: %1; border-radius: 6px; }")
                      .arg(tint.name(QColor::HexArgb)));

    label_ = new WrappingLabel(this);
    label_->setFont(PopoverStyle::font(noticeSize, QFont::DemiBold));
    dismiss_ = new QToolButton(this);
    dismiss_->setText(QStringLiteral("\u00d7"));
    // The label is a bare multiplication sign, so assistive tools need a word to read out.
    dismiss_->setAccessibleName(QStringLiteral("Dismiss"));
    dismiss_->setToolTip(dismiss_->accessibleName());
    dismiss_->setFont(PopoverStyle::font(noticeSize));
    dismiss_->setCursor(Qt::PointingHandCursor);
    dismiss_->setFocusPolicy(Qt::TabFocus);
    dismiss_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0px 2px; background: transparent; }") +
        PopoverStyle::focusFrame("QToolButton"));
    connect(dismiss_, &QToolButton::clicked, this, &StoppedNotice::dismissed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(noticePadding, noticePadding, noticePadding, noticePadding);
    row->addWidget(label_, 1);
    row->addWidget(dismiss_, 0, Qt::AlignTop);
}

void StoppedNotice::setText(const QString& text) {
    label_->setText(text);
    // Kept equal to the visible text, so both change together.
    setAccessibleName(text);
}

QString StoppedNotice::text() const {
    return label_->text();
}

StoppedSection::StoppedSection(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* title = new QLabel(fromView(KillTexts::sectionTitle), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(PopoverStyle::font(sectionSize, QFont::DemiBold));
    column->addWidget(title);
    // Rows get a layout of their own, so present() can empty it without touching the title. It has
    // no parent until addLayout() below takes ownership.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(rowIndent, 0, 0, 0);
    rowsLayout_->setSpacing(1);
    column->addLayout(rowsLayout_);
}

void StoppedSection::present(const std::vector<Row>& rows) {
    if (rows == rows_) return;
    rows_ = rows;
    // takeAt() hands over ownership and returns null once the layout is empty, which ends both
    // loops. Deleting a layout does not delete its widgets: the labels are children of this
    // section and would stay on it, so they go first. For a nested layout, item is the layout
    // itself, so the last delete frees the line.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QLayout* line = item->layout()) {
            while (QLayoutItem* part = line->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    const QColor dim = PopoverStyle::secondary(palette());
    for (const auto& [name, detail] : rows_) {
        auto* line = new QHBoxLayout;
        auto* nameLabel = new QLabel(name, this);
        // Names are shown literally, even if they contain something that looks like markup.
        nameLabel->setTextFormat(Qt::PlainText);
        nameLabel->setFont(PopoverStyle::font(sectionSize));
        auto* detailLabel = new QLabel(detail, this);
        detailLabel->setTextFormat(Qt::PlainText);
        detailLabel->setFont(PopoverStyle::font(sectionSize));
        detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
        // The stretch gives the name all the spare width, which pushes the detail to the right
        // edge.
        line->addWidget(nameLabel, 1);
        line->addWidget(detailLabel);
        rowsLayout_->addLayout(line);
    }
}

QStringList StoppedSection::rowTexts() const {
    QStringList texts;
    for (const auto& [name, detail] : rows_) texts << name + QStringLiteral("  ") + detail;
    return texts;
}

}  // namespace yipp
