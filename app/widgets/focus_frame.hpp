#pragma once

class QWidget;

namespace yipp {

// Draws the keyboard focus as a frame in the highlight colour just inside `surface`'s edge, for
// views whose own focus marks are too faint to find (a chart, a table's dotted cell).
void paintFocusFrame(QWidget& surface);

}  // namespace yipp
