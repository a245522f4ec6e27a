/*
 * Takes a folder from a string or from the account's passwd record, giving none unless it is
 * absolute.
 */
#include "core/common/home_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace yipp {

std::optional<std::filesystem::path> absoluteFolder(const char* value) {
    if (value == nullptr || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> accountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without a record can return zero with found still null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return absoluteFolder(found->pw_dir);
}

}  // namespace yipp
