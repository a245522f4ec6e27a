#pragma once

#include <string>
#include <string_view>

namespace yipp {

// A log line carries names from other programs. Control characters (new lines included) and
// the marks that reorder text are written as escapes ("\n", "\x1b", "\u202e"), so that one line
// stays one line and reads in its own order; everything else is kept as it is.
std::string safeLogText(std::string_view utf8);

}  // namespace yipp
