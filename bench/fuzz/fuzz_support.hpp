#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/common/decoding_error.hpp"

namespace yipp::fuzz {

// Parses the input as JSON and decodes it as T. Only a DecodingError may come out of the
// decoder; any other exception escapes and the fuzzer reports it.
template <typename T>
std::optional<T> decode(const uint8_t* data, std::size_t size) {
    const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    try {
        return json.get<T>();
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// What decoded must encode and decode back to an equal value.
template <typename T>
void expectRoundTrip(const T& value) {
    const std::string text = nlohmann::json(value).dump();
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    try {
        if (!json.is_discarded() && json.get<T>() == value) return;
    } catch (const DecodingError&) {
    }
    std::abort();
}

}  // namespace yipp::fuzz
