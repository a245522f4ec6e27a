#pragma once

#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <array>
#include <vector>

namespace yipp {

// The square sizes, in device pixels, at which each tray frame is also drawn. Trays ask for
// one of a handful of sizes; a picture drawn for the size stays sharp where a scaled one blurs.
// A StatusNotifierItem host is sent all of them with every new picture, so the list is short.
inline constexpr std::array<int, 6> traySides{16, 20, 22, 24, 32, 48};

// One picture of the dog. A template picture is a monochrome mask: it was drawn in the
// palette's text colour with a halo in the base colour so it reads on any panel, and icons
// made from it are marked as masks.
struct SkinImage {
    QImage pixels;  // device pixels, carrying their device pixel ratio
    bool isTemplate = false;
    // Tray frames only: the same picture drawn square for each of `traySides`, in that order.
    std::vector<QImage> traySizes{};

    QSizeF size() const { return pixels.deviceIndependentSize(); }  // points

    friend bool operator==(const SkinImage&, const SkinImage&) = default;
};

// The icon for a picture. For a tray frame, the icon answers any size with the largest drawn
// size that fits, centred and never scaled: an XEmbed tray paints it into its slot, and a
// StatusNotifierItem host is sent every drawn size to choose from.
QIcon makeIcon(const SkinImage& image);

}  // namespace yipp
