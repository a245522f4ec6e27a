#include "core/platform/linux/utf8_repair.hpp"

namespace yipp {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct ByteRange {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// The well-formed shapes of UTF-8: how long a sequence its lead byte starts and which second
// bytes may follow it (the tighter ranges rule out overlong forms, surrogates and > U+10FFFF).
struct LeadShape {
    std::size_t length = 0;  // 0: the byte cannot start a sequence
    ByteRange second;
};

LeadShape shapeOf(unsigned char lead) {
    if (lead < 0x80) return {1, {}};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, {}};
    if (lead == 0xE0) return {3, {0xA0, 0xBF}};
    if (lead == 0xED) return {3, {0x80, 0x9F}};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, {}};
    if (lead == 0xF0) return {4, {0x90, 0xBF}};
    if (lead == 0xF4) return {4, {0x80, 0x8F}};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, {}};
    return {};
}

bool within(unsigned char byte, ByteRange range) {
    return byte >= range.low && byte <= range.high;
}

// How many bytes from `position` on belong to one sequence: the whole of a valid one, or the
// maximal subpart of an invalid one (at least its first byte), which becomes one U+FFFD.
std::size_t sequenceLength(std::string_view bytes, std::size_t position, bool& valid) {
    const LeadShape shape = shapeOf(static_cast<unsigned char>(bytes[position]));
    std::size_t length = 1;
    while (length < shape.length && position + length < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[position + length]);
        if (!within(byte, length == 1 ? shape.second : ByteRange{})) break;
        ++length;
    }
    valid = shape.length != 0 && length == shape.length;
    return length;
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        bool valid = false;
        const std::size_t length = sequenceLength(bytes, position, valid);
        if (valid) {
            result.append(bytes.substr(position, length));
        } else {
            result += replacement;
        }
        position += length;
    }
    return result;
}

}  // namespace yipp
