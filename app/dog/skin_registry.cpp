#include "app/dog/skin_registry.hpp"

#include <QCoreApplication>
#include <QThread>

#include "app/dog/pixel_skin.hpp"
#include "app/dog/symbol_skin.hpp"

namespace yipp {

SkinRegistry::SkinRegistry(const DogPalette& palette)
    : all_{std::make_shared<SymbolSkin>(palette), std::make_shared<PixelSkin>(palette)} {}

std::shared_ptr<Skin> SkinRegistry::skin(std::string_view id) const {
    // Skins keep unlocked caches: they belong to the interface thread.
    Q_ASSERT(QCoreApplication::instance() == nullptr ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    for (const std::shared_ptr<Skin>& candidate : all_) {
        if (candidate->id() == id) return candidate;
    }
    return all_.front();
}

}  // namespace yipp
