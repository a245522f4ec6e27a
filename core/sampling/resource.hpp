#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace yipp {

// What is measured: CPU in percent of one core, memory in bytes, disk in bytes per second.
enum class Resource { cpu, memory, disk };

inline constexpr std::array<Resource, 3> allResources{Resource::cpu, Resource::memory,
                                                      Resource::disk};

constexpr std::string_view toString(Resource resource) {
    switch (resource) {
        case Resource::cpu:
            return "cpu";
        case Resource::memory:
            return "memory";
        case Resource::disk:
            return "disk";
    }
    return "cpu";
}

constexpr std::optional<Resource> resourceFromString(std::string_view text) {
    if (text == "cpu") return Resource::cpu;
    if (text == "memory") return Resource::memory;
    if (text == "disk") return Resource::disk;
    return std::nullopt;
}

}  // namespace yipp
