#pragma once

#include <string>
#include <string_view>

namespace yipp {

// Valid UTF-8 stays as it is; each invalid sequence becomes U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace yipp
