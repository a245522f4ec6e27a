#pragma once

#include <optional>
#include <string>

namespace yipp {

// The Icon of the desktop entry at `entryPath`: a theme icon name or an absolute path. None when
// the file cannot be read, is no desktop entry or names no icon.
std::optional<std::string> desktopEntryIconName(const std::string& entryPath);

}  // namespace yipp
