#include "app/dog/skin_image.hpp"

#include <QPixmap>

namespace yipp {

QIcon makeIcon(const SkinImage& image) {
    QIcon icon(QPixmap::fromImage(image.pixels));
    icon.setIsMask(image.isTemplate);
    return icon;
}

}  // namespace yipp
