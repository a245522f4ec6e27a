/*
 * Keeps one set of skins for one palette and replaces the whole set when the palette changes. A
 * new tray ink and a lookup that finds the application's palette changed both end in adopt, which
 * compares first. Lookups are const yet may swap the set.
 */
#include "app/dog/skin_registry.hpp"

#include <QCoreApplication>
#include <QThread>

#include "app/dog/pixel_skin.hpp"
#include "app/dog/symbol_skin.hpp"

namespace yipp {

SkinRegistry::SkinRegistry(const DogPalette& palette)
    : palette_(palette), all_(makeSkins(palette)) {}

std::shared_ptr<SkinRegistry> SkinRegistry::followingApplication() {
    auto registry = std::make_shared<SkinRegistry>(DogPalette::fromApplication());
    registry->followsApplication_ = true;
    return registry;
}

std::vector<std::shared_ptr<Skin>> SkinRegistry::makeSkins(const DogPalette& palette) {
    return {std::make_shared<SymbolSkin>(palette), std::make_shared<PixelSkin>(palette)};
}

void SkinRegistry::setTrayInk(const std::optional<TrayInk>& ink) {
    trayInk_ = ink;
    DogPalette current = palette_;
    current.tray = ink;
    adopt(current);
}

// Skins cache their frames, so a new palette means new skins; an equal one keeps them.
void SkinRegistry::adopt(const DogPalette& palette) const {
    if (palette == palette_) return;
    palette_ = palette;
    all_ = makeSkins(palette);
}

void SkinRegistry::catchUpWithApplication() const {
    if (!followsApplication_) return;
    DogPalette current = DogPalette::fromApplication();
    // The fresh palette is built without the ink kept here; unless it is put back, the next lookup
    // would drop it.
    current.tray = trayInk_;
    adopt(current);
}

// The reference is to the live list: a later call that adopts a new palette replaces the elements
// under any iterator.
const std::vector<std::shared_ptr<Skin>>& SkinRegistry::all() const {
    catchUpWithApplication();
    return all_;
}

std::shared_ptr<Skin> SkinRegistry::skin(std::string_view id) const {
    // Skins keep unlocked caches: they belong to the interface thread.
    Q_ASSERT(QCoreApplication::instance() == nullptr ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    catchUpWithApplication();
    for (const std::shared_ptr<Skin>& candidate : all_) {
        if (candidate->id() == id) return candidate;
    }
    // The list is never empty, and its order in makeSkins decides the fallback.
    return all_.front();
}

}  // namespace yipp
