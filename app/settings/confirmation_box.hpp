#pragma once

#include <functional>

#include "app/settings/settings_services.hpp"

namespace yipp {

// The desktop's own question box: the destructive answer styled as such, Cancel the default.
void showConfirmationBox(QWidget* parent, const Confirmation& question,
                         const std::function<void(bool)>& answer);

}  // namespace yipp
