#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/hash_combine.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/sampling/resource.hpp"

namespace yipp {

// How the popover presents itself.
enum class PopoverMode { list, alert };

// Which value orders the popover list.
enum class SortResource { cpu, memory, disk };

inline constexpr std::array<SortResource, 3> allSortResources{
    SortResource::cpu, SortResource::memory, SortResource::disk};

// The resource whose figure the sort compares.
constexpr Resource sortedBy(SortResource resource) {
    switch (resource) {
        case SortResource::cpu:
            return Resource::cpu;
        case SortResource::memory:
            return Resource::memory;
        case SortResource::disk:
            return Resource::disk;
    }
    return Resource::cpu;
}

constexpr std::string_view toString(SortResource resource) {
    return toString(sortedBy(resource));
}

// One row of the popover list: an entity's own row, or one of its process sub-rows.
struct RowID {
    EntityKey entity;
    std::optional<int32_t> pid;

    friend bool operator==(const RowID&, const RowID&) = default;
};

// What became of the user's last action on a row.
class RowStatus {
public:
    enum class Kind : uint8_t { failed, askingPolitely, stillAlive, notAllowed, gone };

    static RowStatus failed(int32_t code) { return RowStatus(Kind::failed, code); }
    static RowStatus askingPolitely() { return RowStatus(Kind::askingPolitely, 0); }
    static RowStatus stillAlive() { return RowStatus(Kind::stillAlive, 0); }
    static RowStatus notAllowed() { return RowStatus(Kind::notAllowed, 0); }
    static RowStatus gone() { return RowStatus(Kind::gone, 0); }

    Kind kind() const { return kind_; }
    int32_t code() const { return code_; }  // the system error number of `failed`

    friend bool operator==(const RowStatus&, const RowStatus&) = default;

private:
    RowStatus(Kind kind, int32_t code) : kind_(kind), code_(code) {}

    Kind kind_;
    int32_t code_;
};

}  // namespace yipp

template <>
struct std::hash<yipp::RowID> {
    std::size_t operator()(const yipp::RowID& row) const noexcept {
        std::size_t seed = 0;
        yipp::hashCombine(seed, row.entity);
        // An absent pid hashes apart from every present one.
        yipp::hashCombine(seed, row.pid.has_value());
        yipp::hashCombine(seed, row.pid.value_or(0));
        return seed;
    }
};
