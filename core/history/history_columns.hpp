/*
 * Converts dates to whole seconds and entity keys to and from their kind and ident text, so
 * lookups match the stored spelling.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/common/date.hpp"
#include "core/sampling/entity_key.hpp"

// How values are spelled in the history file's columns.
namespace yipp::history_columns {

inline int64_t unixSeconds(Date date) {
    // Rounds to the nearest second, so 1699999999.9999998 becomes 1700000000.
    return std::llround(date.unixSeconds());
}

inline std::string_view kindText(const EntityKey& key) {
    return key.isApp() ? "app" : "process";
}

inline EntityKey keyFrom(std::string_view kind, std::string ident) {
    return kind == "app" ? EntityKey::app(std::move(ident)) : EntityKey::process(std::move(ident));
}

}  // namespace yipp::history_columns
