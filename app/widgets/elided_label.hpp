#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace yipp {

// One line of text that never wraps and never asks for more width than it is given: what does
// not fit ends in "…". Long or strange names therefore cannot push a row out of shape.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // What is drawn at the current width.
    QString displayedText() const;
    // None: the palette's text colour.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    std::optional<QColor> color_;
};

}  // namespace yipp
