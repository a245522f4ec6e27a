#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The "key=value" lines of one group of an XDG key file (desktop entries, .flatpak-info).
namespace yipp::linux_apps {

using KeyFileEntries = std::vector<std::pair<std::string, std::string>>;

// The entries of the first group named `group`, in file order, keys and values trimmed.
// Comments, blank lines and lines without "=" are passed over; a missing group gives none.
KeyFileEntries keyFileGroup(std::string_view text, std::string_view group);

// The value of the first entry with exactly this key (with its "[locale]" part, if any).
const std::string* keyFileValue(const KeyFileEntries& entries, std::string_view key);

}  // namespace yipp::linux_apps
