#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yipp {

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`, so
// readers see the old contents or the new ones, never a part. The folder must exist.
// Returns a description of the failure, or none on success; on failure `path` is untouched.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view contents);

// Removes the temporary files that writeFileAtomically left beside `path` when the program was
// killed part way through a write. Only while no write to `path` can be under way.
void removeStaleTemporaries(const std::filesystem::path& path);

}  // namespace yipp
