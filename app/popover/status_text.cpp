/*
 * Turns the status of a quit into a sentence and a colour for a small label. setStatus() is the
 * entry point; textFor() and colorFor() depend on nothing but their arguments, so both can be used
 * without a widget.
 */
#include "app/popover/status_text.hpp"

#include "app/popover/popover_style.hpp"

namespace yipp {

namespace {

constexpr double textSize = 10;

}  // namespace

StatusText::StatusText(QWidget* parent) : ElidedLabel(parent) {
    setFont(PopoverStyle::font(textSize));
}

// The colour is worked out from the palette as it is at the moment of the call.
void StatusText::setStatus(const RowStatus& status) {
    setText(textFor(status));
    setColor(colorFor(status, palette()));
}

// The switch has no default, so a compiler can warn when a new kind lacks a text; the return after
// it covers values outside the enumeration.
QString StatusText::textFor(const RowStatus& status) {
    switch (status.kind()) {
        case RowStatus::Kind::askingPolitely:
            return QStringLiteral("Asking politely\u2026");
        case RowStatus::Kind::stillAlive:
            return QStringLiteral("Still here \u2014 hold Alt to Kill");
        case RowStatus::Kind::notAllowed:
            return QStringLiteral("Not allowed: it belongs to another user");
        case RowStatus::Kind::gone:
            return QStringLiteral("Already gone");
        case RowStatus::Kind::failed:
            return QStringLiteral("Couldn't quit it (error %1)").arg(status.code());
    }
    return {};
}

QColor StatusText::colorFor(const RowStatus& status, const QPalette& palette) {
    switch (status.kind()) {
        case RowStatus::Kind::askingPolitely:
            return PopoverStyle::secondary(palette);
        case RowStatus::Kind::stillAlive:
            return PopoverStyle::orange();
        // These three outcomes share one colour, so only the text tells them apart.
        case RowStatus::Kind::notAllowed:
        case RowStatus::Kind::gone:
        case RowStatus::Kind::failed:
            return PopoverStyle::red();
    }
    return PopoverStyle::secondary(palette);
}

}  // namespace yipp
