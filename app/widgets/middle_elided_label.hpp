#pragma once

#include <QLabel>

namespace yipp {

// One line of text that gives up width when space is short, eliding its middle (a path keeps
// its first folder and its file name). text() is always the whole text.
class MiddleElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit MiddleElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace yipp
