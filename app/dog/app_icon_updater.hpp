#pragma once

#include <QIcon>
#include <QImage>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/dog/skin_registry.hpp"

namespace yipp {

// Keeps the application's icon (the icon of its windows) in step with the chosen skin: the
// shipped application icon for "symbol", the skin's icon art on a cream-to-orange plate for
// any other. Cheap to call on every refresh: only a change of skin id does work.
class AppIconUpdater {
public:
    using IconSink = std::function<void(const QIcon& icon)>;

    static constexpr const char* shippedIconPath = ":/icons/yippYippCPU.svg";
    // Pixel sizes the composed icon is drawn at, as for the installed icon theme.
    static constexpr std::array<int, 6> composedSizes{16, 32, 48, 64, 128, 256};

    // `setIcon` receives each new icon; by default it becomes every window's icon.
    explicit AppIconUpdater(IconSink setIcon = {});

    void apply(const Skin& skin);
    const std::optional<std::string>& appliedSkinID() const { return appliedSkinID_; }

    // `skin`'s icon art centred on a rounded plate, on a clear square canvas of `side` pixels.
    static QImage compose(Skin& skin, int side);

private:
    static QIcon shippedIcon();
    QIcon composedIcon(std::string_view skinID);

    IconSink setIcon_;
    // The icon sits on a cream plate whatever the desktop's theme, so its art is always drawn
    // with dark ink: these skins share ids with the shell's but use the light palette.
    SkinRegistry lightSkins_;
    std::optional<std::string> appliedSkinID_;
};

}  // namespace yipp
