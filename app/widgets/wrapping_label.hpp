#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace yipp {

// Text that wraps onto as many lines as it needs at whatever width it gets, breaking inside a
// word when a word alone is wider than a line, so no text can make it ask for more width.
class WrappingLabel : public QWidget {
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // None: the palette's text colour.
    void setColor(std::optional<QColor> color);
    const std::optional<QColor>& color() const { return color_; }
    // The number of lines the text takes at the current width.
    int lineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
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
