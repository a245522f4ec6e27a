/*
 * Draws a line of text in which each ASCII digit gets a cell of equal width. The size hint and the
 * painting both go through layOut(), so the space asked for matches what is drawn. Nothing is
 * cached: positions are worked out again from the current text and font.
 */
#include "app/widgets/tabular_number_label.hpp"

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

// Runs of other characters keep their own shaping; each digit sits in the middle of a cell as
// wide as the widest digit.
TabularNumberLabel::Layout TabularNumberLabel::layOut() const {
    const QFontMetrics metrics(font());
    const int cell = digitWidth();
    Layout layout;
    QString run;
    const auto placeRun = [&] {
        // `layout.width` is the pen position so far. An empty run, as between two adjacent digits,
        // adds no piece and no width.
        if (!run.isEmpty()) layout.pieces.push_back({layout.width, run});
        layout.width += metrics.horizontalAdvance(run);
        run.clear();
    };
    for (const QChar character : text_) {
        if (!isAsciiDigit(character)) {
            run += character;
            continue;
        }
        placeRun();
        // With 10-pixel cells, a digit 6 wide that starts at 20 is drawn at 22, and the next piece
        // starts at 30.
        layout.pieces.push_back(
            {layout.width + (cell - metrics.horizontalAdvance(character)) / 2, QString(character)});
        layout.width += cell;
    }
    // Places what follows the last digit, such as a unit, which no later digit would flush.
    placeRun();
    return layout;
}

QSize TabularNumberLabel::sizeHint() const {
    return QSize(layOut().width, QFontMetrics(font()).height());
}

void TabularNumberLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A default-constructed QColor is invalid, so the palette's colour applies until setColor() is
    // given a valid one.
    painter.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    for (const Piece& piece : layOut().pieces) painter.drawText(piece.x, baseline, piece.text);
}

}  // namespace yipp
