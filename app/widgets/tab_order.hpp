#pragma once

class QWidget;

namespace yipp {

// Puts the controls under `root` into Tab's chain in the order its layouts show them, for views
// that rebuild rows after their other controls were made.
void orderTabsAsLaidOut(QWidget* root);

}  // namespace yipp
