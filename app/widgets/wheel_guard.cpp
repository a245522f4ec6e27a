#include "app/widgets/wheel_guard.hpp"

#include <QEvent>
#include <QWidget>

namespace yipp {

void WheelGuard::guard(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    const auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->hasFocus()) return false;
    // Ignored, so the wheel goes on to the page around the control.
    event->ignore();
    return true;
}

}  // namespace yipp
