#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace yipp {

// One value of an enumeration and its text.
template <typename Enum>
struct EnumName {
    Enum value;
    std::string_view text;
};

// A fixed table from an enumeration's values to texts and back, read front to back.
template <typename Enum, std::size_t Count>
struct EnumNames {
    std::array<EnumName<Enum>, Count> entries;

    // The value's text; the first entry's for a value the table lacks.
    constexpr std::string_view toString(Enum value) const {
        for (const EnumName<Enum>& entry : entries) {
            if (entry.value == value) return entry.text;
        }
        return entries.front().text;
    }

    // The first value with exactly this text, if any.
    constexpr std::optional<Enum> fromString(std::string_view text) const {
        for (const EnumName<Enum>& entry : entries) {
            if (entry.text == text) return entry.value;
        }
        return std::nullopt;
    }
};

// Builds a table from a braced list: enumNames<Bowl>({{Bowl::regular, "regular"}, ...}).
template <typename Enum, std::size_t Count>
constexpr EnumNames<Enum, Count> enumNames(const EnumName<Enum> (&entries)[Count]) {
    EnumNames<Enum, Count> table{};
    for (std::size_t index = 0; index < Count; ++index) table.entries[index] = entries[index];
    return table;
}

}  // namespace yipp
