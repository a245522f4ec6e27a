#pragma once

class QWidget;

namespace yipp {

// Escape and Ctrl+W close `window`, as in other desktop windows.
void closeOnEscapeAndCtrlW(QWidget* window);

}  // namespace yipp
