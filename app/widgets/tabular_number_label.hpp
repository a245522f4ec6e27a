#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace yipp {

// One line of figures whose digits all take the same width, whatever the font's own digits do,
// so a number that changes every tick does not make the text beside it shift.
class TabularNumberLabel : public QWidget {
public:
    explicit TabularNumberLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Piece {
        int x;
        QString text;
    };
    struct Layout {
        std::vector<Piece> pieces;
        int width = 0;
    };

    int digitWidth() const;
    Layout layOut() const;

    QString text_;
    QColor color_;
};

}  // namespace yipp
