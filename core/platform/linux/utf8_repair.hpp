#pragma once

#include <string>
#include <string_view>

namespace yipp {

// Valid UTF-8 stays as it is; each maximal subpart of an invalid sequence becomes one U+FFFD,
// as the Unicode standard recommends (a name cut inside a character ends in one U+FFFD).
std::string repairUtf8(std::string_view bytes);

}  // namespace yipp
