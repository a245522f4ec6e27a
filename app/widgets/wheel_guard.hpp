#pragma once

#include <QObject>

class QWidget;

namespace yipp {

// Sliders and number boxes on a scrolling page take the wheel only once the user has focused
// them; until then the wheel scrolls the page instead of changing a setting under the pointer.
class WheelGuard : public QObject {
public:
    // Guards `control`, which also stops taking focus from the wheel.
    static void guard(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace yipp
