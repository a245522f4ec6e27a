#pragma once

#include <string_view>

namespace yipp {

// The last component of a slash-separated path: "/usr/bin/bash" gives "bash".
constexpr std::string_view lastPathComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace yipp
