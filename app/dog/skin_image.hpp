#pragma once

#include <QIcon>
#include <QImage>
#include <QSizeF>

namespace yipp {

// One picture of the dog. A template picture is a monochrome mask: it was drawn in the
// palette's text colour with a halo in the base colour so it reads on any panel, and icons
// made from it are marked as masks.
struct SkinImage {
    QImage pixels;  // device pixels, carrying their device pixel ratio
    bool isTemplate = false;

    QSizeF size() const { return pixels.deviceIndependentSize(); }  // points

    friend bool operator==(const SkinImage&, const SkinImage&) = default;
};

QIcon makeIcon(const SkinImage& image);

}  // namespace yipp
