/*
 * A push button that runs its action when pressed and has two faces, "Quit" and "Kill". setState()
 * picks the label, tooltip and enabled state, and has the style sheet rebuilt only when the Alt
 * state flips. Label and subject together form the accessible name, so a change to either one
 * renews it.
 */
#include "app/popover/quit_button.hpp"

#include "app/popover/popover_style.hpp"

namespace yipp {

namespace {

constexpr int compactMinimumWidth = 30;
constexpr int regularMinimumWidth = 36;
constexpr double compactTextSize = 10;
constexpr double regularTextSize = 11;
constexpr int compactHeight = 15;  // a mini control
constexpr int regularHeight = 18;  // a small control
constexpr int disabledAlpha = 90;  // of 255

// The two-string arg() fills %1 and %2, and each later arg() fills the lowest marker left, so the
// calls must stay in this order. HexArgb carries the faded alpha into the sheet; a plain name()
// would drop it.
QString sheet(const QColor& fill, bool compact) {
    QColor faded = fill;
    faded.setAlpha(disabledAlpha);
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: none; border-radius: %3px;"
               " padding: 0px %4px; }"
               "QPushButton:pressed { background: %2; }"
               "QPushButton:disabled { background: %5; color: rgba(255, 255, 255, 190); }")
        .arg(fill.name(), fill.darker(120).name())
        .arg(compact ? 3 : 4)
        .arg(compact ? 5 : 7)
        .arg(faded.name(QColor::HexArgb));
}

}  // namespace

QuitButton::QuitButton(bool compact, QWidget* parent) : QPushButton(parent), compact_(compact) {
    setFont(PopoverStyle::font(compact ? compactTextSize : regularTextSize, QFont::DemiBold));
    setMinimumWidth(compact ? compactMinimumWidth : regularMinimumWidth);
    setFixedHeight(compact ? compactHeight : regularHeight);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        // Looked up at press time, so it may be set after construction; while it is empty a press
        // does nothing.
        if (action) action();
    });
    // altDown_ already starts false, so the setState() below sees no change and would leave the
    // button unstyled.
    restyle();
    setState(false, true);
}

void QuitButton::setState(bool altDown, bool enabled) {
    const bool restyleNeeded = altDown != altDown_;
    altDown_ = altDown;
    setText(altDown ? QStringLiteral("Kill") : QStringLiteral("Quit"));
    setEnabled(enabled);
    if (!enabled) {
        setToolTip(QString::fromUtf8(notOwnedTip));
    } else {
        setToolTip(QString::fromUtf8(altDown ? killTip : quitTip));
    }
    if (restyleNeeded) restyle();
    // Must follow setText(), because the name is built from the current label.
    presentName();
}

void QuitButton::setSubject(const QString& subject) {
    subject_ = subject;
    presentName();
}

void QuitButton::presentName() {
    if (!subject_.isEmpty()) setAccessibleName(text() + QLatin1Char(' ') + subject_);
}

void QuitButton::restyle() {
    setStyleSheet(
        sheet(altDown_ ? PopoverStyle::red() : PopoverStyle::accent(palette()), compact_) +
        PopoverStyle::focusFrame("QPushButton"));
}

}  // namespace yipp
