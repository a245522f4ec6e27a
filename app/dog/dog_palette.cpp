/*
 * Takes the Active colours, so an unfocused window doesn't alter the ink; tray stays unset, which
 * makes trayInk() use text and base.
 */
#include "app/dog/dog_palette.hpp"

#include <QGuiApplication>
#include <QPalette>

namespace yipp {

DogPalette DogPalette::fromApplication() {
    const QPalette palette = QGuiApplication::palette();
    DogPalette result;
    result.text = palette.color(QPalette::Active, QPalette::Text);
    result.base = palette.color(QPalette::Active, QPalette::Base);
    if (qGuiApp != nullptr) result.devicePixelRatio = qGuiApp->devicePixelRatio();
    return result;
}

}  // namespace yipp
