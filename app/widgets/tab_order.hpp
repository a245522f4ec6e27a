#pragma once

#include <vector>

class QWidget;

namespace yipp {

// Puts the controls under `root` into Tab's chain in the order its layouts show them, for views
// that rebuild rows after their other controls were made.
void orderTabsAsLaidOut(QWidget* root);
// The controls Tab can reach under `root`, in the order its layouts show them.
std::vector<QWidget*> controlsAsLaidOut(const QWidget* root);

}  // namespace yipp
