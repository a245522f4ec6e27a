#pragma once

#include <memory>

#include "app/settings/settings_services.hpp"
#include "core/sampling/app_info.hpp"

namespace yipp {

// Names for the exceptions list: an app key of a desktop app holds its desktop-file id
// ("org.gnome.Terminal.desktop"), whose entry names the app. Other keys have no name here.
AppNameLookup desktopAppNames(std::shared_ptr<AppInfoProvider> appInfo);

}  // namespace yipp
