#pragma once

#include <QColor>
#include <optional>

namespace yipp {

// The colours of tray frames drawn as masks: the dog, and the one-pixel halo around it.
struct TrayInk {
    QColor ink;
    QColor halo;

    friend bool operator==(const TrayInk&, const TrayInk&) = default;
};

// The colours and pixel density the dog is drawn for. Skins bake these into their cached
// pictures, so a new palette means new skins.
struct DogPalette {
    QColor text = QColor(0, 0, 0);        // ordinary text: the dog's ink
    QColor base = QColor(255, 255, 255);  // behind text: the halo around template frames
    double devicePixelRatio = 1.0;        // device pixels per point
    // The tray frames' colours when they are not the text and base colours.
    std::optional<TrayInk> tray{};

    TrayInk trayInk() const { return tray.value_or(TrayInk{text, base}); }

    // The application's current palette and the highest ratio of its screens.
    static DogPalette fromApplication();

    friend bool operator==(const DogPalette&, const DogPalette&) = default;
};

// Fixed accent colours that keep their hue whatever the palette.
namespace SystemColors {
inline QColor red() {
    return QColor(255, 59, 48);
}
inline QColor orange() {
    return QColor(255, 149, 0);
}
inline QColor pink() {
    return QColor(255, 45, 85);
}
}  // namespace SystemColors

}  // namespace yipp
