/*
 * Makes a lookup that strips the ".desktop" suffix from a key and asks the provider for that app's
 * name.
 */
#include "app/settings/desktop_app_names.hpp"

#include <string_view>

namespace yipp {

AppNameLookup desktopAppNames(std::shared_ptr<AppInfoProvider> appInfo) {
    return [appInfo =
                std::move(appInfo)](const std::string& bundleID) -> std::optional<std::string> {
        constexpr std::string_view suffix = ".desktop";
        // A key that is nothing but the suffix would leave an empty id, so it gets no name either.
        if (!appInfo || !bundleID.ends_with(suffix) || bundleID.size() == suffix.size())
            return std::nullopt;
        const auto app = appInfo->desktopApp(bundleID.substr(0, bundleID.size() - suffix.size()));
        if (!app) return std::nullopt;
        return app->name;
    };
}

}  // namespace yipp
