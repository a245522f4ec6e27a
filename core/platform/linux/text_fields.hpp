#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace yipp::linux_text {

// Parses a whole decimal field; anything else (empty, sign, trailing text) gives nothing.
template <typename Integer>
std::optional<Integer> parseInteger(std::string_view text) {
    Integer value{};
    // An out-of-range number sets the error, and "12kB" stops at the "k", short of the end; both
    // give nothing. A leading minus is taken when Integer is signed.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

inline std::optional<double> parseDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

inline std::string_view trim(std::string_view text) {
    constexpr std::string_view space = " \t\n\r";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(space);
    // For " 12 \n", first is 1 and last is 2, so two characters remain.
    return text.substr(first, last - first + 1);
}

// Calls `visit(field)` for each field of `text`, split on runs of spaces and tabs.
template <typename Visit>
void forEachField(std::string_view text, Visit visit) {
    std::size_t position = 0;
    while (position < text.size()) {
        const auto start = text.find_first_not_of(" \t", position);
        if (start == std::string_view::npos) break;
        auto end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        position = end;
    }
}

// Splits on runs of spaces and tabs.
inline std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    forEachField(text, [&](std::string_view field) { fields.push_back(field); });
    return fields;
}

// The first N fields of `text` (split as above) into `fields`, without allocating; gives how
// many fields the text has in all.
template <std::size_t N>
std::size_t leadingFields(std::string_view text, std::array<std::string_view, N>& fields) {
    std::size_t count = 0;
    forEachField(text, [&](std::string_view field) {
        if (count < N) fields[count] = field;
        ++count;
    });
    return count;
}

// Calls `visit(line)` for each line, without the newline.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Without a newline, end is npos and the rest of the text is visited. "a\n\nb" visits "a",
        // "" and "b"; "a\n" visits only "a".
        visit(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace yipp::linux_text
