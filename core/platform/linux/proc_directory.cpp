/*
 * Reads files, links and folder listings relative to one directory descriptor that is held for the
 * object's lifetime. ProcDirectory hands out an OpenFile for each file, and both types close their
 * descriptor on destruction, which is why neither can be copied. Failures show up as a negative
 * descriptor, false, an empty optional or an empty list rather than as exceptions.
 */
#include "core/platform/linux/proc_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/platform/linux/text_fields.hpp"

namespace yipp {

// A failed open leaves a negative descriptor, with which later relative opens fail as well.
// O_CLOEXEC keeps the descriptor out of programs started by this process.
ProcDirectory::ProcDirectory(const std::string& root)
    : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ProcDirectory::~ProcDirectory() {
    if (fd_ >= 0) ::close(fd_);
}

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<uid_t> OpenFile::owner() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
    return info.st_uid;
}

bool OpenFile::readAll(std::string& buffer) const {
    buffer.clear();
    if (fd_ < 0) return false;
    // /proc files report size 0, so the buffer is sized for them rather than by fstat.
    buffer.resize(std::max(buffer.capacity(), firstReadSize));
    std::size_t filled = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data() + filled, buffer.size() - filled);
        // A signal interrupted the read before any data came, so the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            buffer.clear();
            return false;
        }
        filled += static_cast<std::size_t>(got);
        // With a 4096-byte buffer, a read of 900 bytes ends the loop. A read of 4096 fills it, so
        // it doubles to 8192 and the next read continues at offset 4096.
        if (got == 0 || filled < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    // Cuts off the zero bytes that the enlarging left behind the data.
    buffer.resize(filled);
    return true;
}

OpenFile ProcDirectory::open(const char* relativePath) const {
    return OpenFile(::openat(fd_, relativePath, O_RDONLY | O_CLOEXEC));
}

bool ProcDirectory::read(const char* relativePath, std::string& buffer) const {
    buffer.clear();
    // The temporary OpenFile lives until the end of this statement, so its descriptor closes right
    // after the read.
    return open(relativePath).readAll(buffer);
}

std::optional<std::string> ProcDirectory::readLink(const char* relativePath) const {
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(fd_, relativePath, target.data(), target.size());
    if (length <= 0) return std::nullopt;
    // readlinkat adds no terminator; the returned length alone marks the end.
    target.resize(static_cast<std::size_t>(length));
    return target;
}

namespace {

// Walks the entries of the root through a fresh descriptor, so the root's own offset is untouched.
template <typename Visit>
void forEachEntry(int rootFD, const char* relativeFolder, Visit visit) {
    const int listing = ::openat(rootFD, relativeFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* directory = ::fdopendir(listing);
    // On success the DIR owns the descriptor and closedir releases it; only this failure path has
    // to close it by hand.
    if (directory == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(directory)) visit(std::string_view(entry->d_name));
    ::closedir(directory);
}

}  // namespace

std::vector<int32_t> ProcDirectory::numericEntries() const {
    std::vector<int32_t> numbers;
    forEachEntry(fd_, ".", [&](std::string_view name) {
        if (auto number = linux_text::parseInteger<int32_t>(name)) numbers.push_back(*number);
    });
    // readdir promises no order, and callers that pair this list with another depend on it rising.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<std::string> ProcDirectory::entriesStartingWith(const char* relativeFolder,
                                                            std::string_view prefix) const {
    std::vector<std::string> names;
    forEachEntry(fd_, relativeFolder, [&](std::string_view name) {
        if (name.starts_with(prefix)) names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace yipp
