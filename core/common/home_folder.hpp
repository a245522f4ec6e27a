#pragma once

#include <filesystem>
#include <optional>

namespace yipp {

// A folder named by an environment variable, taken only when it is an absolute path: the XDG
// rules say a relative one is to be ignored.
std::optional<std::filesystem::path> absoluteFolder(const char* value);

// The home folder of the account the process runs as, for when HOME is unset or relative.
std::optional<std::filesystem::path> accountHome();

}  // namespace yipp
