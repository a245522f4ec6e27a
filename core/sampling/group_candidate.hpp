#pragma once

#include <optional>
#include <string>

#include "core/sampling/entity_key.hpp"

namespace yipp {

// The app (or lone process) one process belongs to, as a grouping rule found it.
struct GroupCandidate {
    EntityKey key;
    std::string displayName;
    std::optional<std::string> bundlePath;      // the bundle, or the desktop entry file
    std::optional<std::string> executableName;  // the program the app starts, to find its main
    bool launched = false;                      // an app the desktop launched, found by its app id

    friend bool operator==(const GroupCandidate&, const GroupCandidate&) = default;
};

}  // namespace yipp
