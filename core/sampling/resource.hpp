#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace yipp {

// What is measured: CPU in percent of one core, memory in bytes.
enum class Resource { cpu, memory };

inline constexpr std::array<Resource, 2> allResources{Resource::cpu, Resource::memory};

constexpr std::string_view toString(Resource resource) {
    return resource == Resource::cpu ? "cpu" : "memory";
}

constexpr std::optional<Resource> resourceFromString(std::string_view text) {
    if (text == "cpu") return Resource::cpu;
    if (text == "memory") return Resource::memory;
    return std::nullopt;
}

}  // namespace yipp
