#pragma once

#include <string>

#include "core/sampling/entity.hpp"

namespace yipp {

// How the log names an entity: `app(bundleID: "firefox")`, `process(path: "/usr/bin/yes")`.
inline std::string describe(const EntityKey& key) {
    return key.isApp() ? "app(bundleID: \"" + key.payload() + "\")"
                       : "process(path: \"" + key.payload() + "\")";
}

}  // namespace yipp
