/*
 * Reads small kernel files and lists folders relative to a root descriptor that is opened once.
 * Each open yields an owning file object, and its reads go through one pread loop that starts at
 * offset 0, which is what lets a kept file be read again without seeking. Failures come back as
 * false, nothing or an empty list, and a failed open travels on as descriptor -1 until a read
 * reports it.
 */
#include "core/platform/linux/proc_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/platform/linux/text_fields.hpp"

namespace yipp {

ProcDirectory::ProcDirectory(const std::string& root)
    : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ProcDirectory::~ProcDirectory() {
    if (fd_ >= 0) ::close(fd_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak; clearing the other's keeps
        // two objects from closing the same one.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void OpenFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// Reads from the start into `bytes`, doubling it while a read fills it. The length read, or
// nothing on an error.
std::optional<std::size_t> readFromStart(int fd, std::string& bytes) {
    if (bytes.size() < OpenFile::firstReadSize) bytes.resize(OpenFile::firstReadSize);
    std::size_t filled = 0;
    for (;;) {
        const ssize_t got =
            ::pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        filled += static_cast<std::size_t>(got);
        // A 5000-byte file fills the first 4096 bytes, the buffer doubles to 8192, and the next
        // read adds 904 and leaves room, so it ends there. A file of exactly 4096 bytes takes a
        // second read, which returns 0.
        if (got == 0 || filled < bytes.size()) return filled;
        bytes.resize(bytes.size() * 2);
    }
}

}  // namespace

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
    const auto filled = readFromStart(fd_, buffer);
    // Cuts off the unused tail; after an error the buffer is left empty.
    buffer.resize(filled.value_or(0));
    return filled.has_value();
}

bool OpenFile::readAll(ReadBuffer& buffer) const {
    buffer.length_ = 0;
    if (fd_ < 0) return false;
    // The bytes keep their full size and only the length marks what is valid, so old content may
    // lie beyond it.
    const auto filled = readFromStart(fd_, buffer.bytes_);
    buffer.length_ = filled.value_or(0);
    return filled.has_value();
}

OpenFile ProcDirectory::open(const char* relativePath) const {
    return OpenFile(::openat(fd_, relativePath, O_RDONLY | O_CLOEXEC));
}

bool ProcDirectory::read(const char* relativePath, std::string& buffer) const {
    buffer.clear();
    return open(relativePath).readAll(buffer);
}

bool ProcDirectory::read(const char* relativePath, ReadBuffer& buffer) const {
    return open(relativePath).readAll(buffer);
}

bool KeptFile::read(std::string& buffer) {
    if (file_.isOpen() && file_.readAll(buffer)) return true;
    // The assignment closes the stale descriptor. If this open fails too, the file stays closed
    // and the next call tries the path again.
    file_ = folder_->open(path_.c_str());
    return file_.readAll(buffer);
}

std::optional<std::string> ProcDirectory::readLink(const char* relativePath) const {
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(fd_, relativePath, target.data(), target.size());
    if (length <= 0) return std::nullopt;
    // readlinkat writes no terminator, so its return value alone says where the target ends.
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
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on
    // failure must it be closed here.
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
    numericEntries(numbers);
    return numbers;
}

void ProcDirectory::numericEntries(std::vector<int32_t>& numbers) const {
    numbers.clear();
    forEachEntry(fd_, ".", [&](std::string_view name) {
        if (auto number = linux_text::parseInteger<int32_t>(name)) numbers.push_back(*number);
    });
    // readdir promises no order, and the process snapshot pairs this list with its last one in a
    // single ascending pass.
    std::sort(numbers.begin(), numbers.end());
}

std::vector<std::string> ProcDirectory::entriesStartingWith(const char* relativeFolder,
                                                            std::string_view prefix) const {
    std::vector<std::string> names;
    forEachEntry(fd_, relativeFolder, [&](std::string_view name) {
        if (name.starts_with(prefix)) names.emplace_back(name);
    });
    // The order is by bytes, not by number: "hwmon10" comes before "hwmon2".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace yipp
