/*
 * Draws a line of text in which each ASCII digit takes the same width, so a changing number does
 * not shift what follows while its digit count stays the same. textWidth() measures and
 * paintEvent() draws with the same split into digits and runs of other characters; the two must
 * advance alike, or the text would not fit the size hint.
 */
#include "app/popover/tabular_number_label.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace yipp {

namespace {

bool isAsciiDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

}  // namespace

TabularNumberLabel::TabularNumberLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TabularNumberLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The size policy is fixed, so the layout has to ask for the new size hint when the text
    // changes.
    updateGeometry();
    update();
}

void TabularNumberLabel::setColor(const QColor& color) {
    color_ = color;
    update();
}

int TabularNumberLabel::digitWidth() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

// Runs of other characters keep their own shaping; each digit gets a cell of the widest digit.
int TabularNumberLabel::textWidth() const {
    const QFontMetrics metrics(font());
    const int cell = digitWidth();
    int width = 0;
    QString run;
    for (const QChar character : text_) {
        if (!isAsciiDigit(character)) {
            run += character;
            continue;
        }
        // An empty run adds nothing. With 7 pixel cells and an 8 pixel "%", "12%" measures 7 + 7 +
        // 8 = 22.
        width += metrics.horizontalAdvance(run) + cell;
        run.clear();
    }
    return width + metrics.horizontalAdvance(run);
}

QSize TabularNumberLabel::sizeHint() const {
    return QSize(textWidth(), QFontMetrics(font()).height());
}

void TabularNumberLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until a valid colour is set, the palette's text colour is used.
    painter.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int cell = digitWidth();
    // Centres the line vertically: height 20, line height 14 and ascent 11 give (20 - 14) / 2 + 11
    // = 14.
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    int x = 0;
    QString run;
    const auto drawRun = [&] {
        painter.drawText(x, baseline, run);
        x += metrics.horizontalAdvance(run);
        run.clear();
    };
    for (const QChar character : text_) {
        if (!isAsciiDigit(character)) {
            run += character;
            continue;
        }
        drawRun();
        // Centres a narrow digit in its cell: 5 pixels wide in a cell of 8, it starts (8 - 5) / 2
        // = 1 pixel in.
        painter.drawText(x + (cell - metrics.horizontalAdvance(character)) / 2, baseline,
                         QString(character));
        x += cell;
    }
    // Draws what follows the last digit, such as a unit.
    drawRun();
}

}  // namespace yipp
