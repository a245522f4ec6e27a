#pragma once

#include <QColor>
#include <QImage>

namespace yipp {

// Turns a monochrome mask (only its alpha counts) into a tray picture that reads on light and
// dark panels alike: the mask in `text`, with a one-pixel halo in `base` around its outside.
// Holes enclosed by the mask, such as an eye, stay transparent.
QImage templateImage(const QImage& mask, const QColor& text, const QColor& base);

}  // namespace yipp
