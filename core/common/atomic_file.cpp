/*
 * Replaces a file in one step, so that a reader opening the path finds either the old contents or
 * the new. The data goes to a uniquely named temporary beside the target, is flushed and closed,
 * and is then renamed over it. Errors come back as text, and nullopt means success. A process that
 * dies midway leaves its temporary behind, which the cleanup recognises by name alone, so it must
 * not run during a write to the same path.
 */
#include "core/common/atomic_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace yipp {

namespace {

std::string failure(std::string_view step, const std::string& path, int error) {
    return std::string(step) + " " + path + ": " + std::generic_category().message(error);
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
            if (written == 0) errno = EIO;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing already written.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// ".usual.json." before the six characters that mkostemp fills in.
std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}

constexpr std::size_t uniqueLength = 6;

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view contents) {
    const std::filesystem::path folder = path.parent_path();
    const std::string name = temporaryPrefix(path) + std::string(uniqueLength, 'X');
    std::string temporary = (folder / name).string();
    // mkostemp replaces the X's in place, so `temporary` holds the real name from here on. It
    // creates the file for the owner only, and the rename carries that mode to the target.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure("creating", temporary, errno);

    std::optional<std::string> error;
    if (!writeAll(fd, contents)) {
        error = failure("writing", temporary, errno);
    } else if (::fsync(fd) != 0) {
        error = failure("flushing", temporary, errno);
    }
    // Closes after a failed write too, but keeps the first error.
    if (::close(fd) != 0 && !error) error = failure("closing", temporary, errno);
    // Both names share a folder, which lets rename swap them atomically.
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = failure("replacing", path.string(), errno);
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return std::nullopt;
}

void removeStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = temporaryPrefix(path);
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // For usual.json the prefix has 12 characters, so only names of exactly 18 match.
        if (name.size() != prefix.size() + uniqueLength || !name.starts_with(prefix)) continue;
        // Our own leftovers are plain files; anything else is not ours to delete.
        std::error_code ignored;
        // symlink_status does not follow links, so a link to a plain file is skipped.
        if (entry->symlink_status(ignored).type() != std::filesystem::file_type::regular) continue;
        std::filesystem::remove(entry->path(), ignored);
    }
}

}  // namespace yipp
