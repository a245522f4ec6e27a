#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yipp {

// Bytes read from a file, kept between reads: it grows and is never cleared, so a read costs
// neither an allocation nor filling the buffer first.
class ReadBuffer {
public:
    std::string_view text() const { return {bytes_.data(), length_}; }

private:
    friend class OpenFile;
    std::string bytes_;
    std::size_t length_ = 0;
};

// One open file below a root; closed when it goes out of scope. Every read starts at the file's
// beginning (pread), so a file kept open reads its current contents each time.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { close(); }
    OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void close();
    // The file's owner; in /proc that is the process's effective user while it is dumpable.
    std::optional<uid_t> owner() const;
    // Reads the whole file into `buffer`, reusing its capacity. False on a read error.
    // Every file read here comes in one piece (a process's own files and the other one-record
    // files of /proc, sysfs attributes, small regular files), so one read that leaves room in
    // the buffer has reached the end; only a full buffer is read on.
    bool readAll(std::string& buffer) const;
    // The same into a buffer that keeps its bytes between reads.
    bool readAll(ReadBuffer& buffer) const;

    static constexpr std::size_t firstReadSize = 4096;  // bytes: a status file fits

private:
    int fd_ = -1;
};

// A /proc (or /sys) root opened once; files are read relative to its descriptor.
class ProcDirectory {
public:
    explicit ProcDirectory(const std::string& root);
    ~ProcDirectory();
    ProcDirectory(const ProcDirectory&) = delete;
    ProcDirectory& operator=(const ProcDirectory&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    OpenFile open(const char* relativePath) const;
    // Reads a whole file into `buffer`, reusing its capacity. False when it cannot be read.
    bool read(const char* relativePath, std::string& buffer) const;
    bool read(const char* relativePath, ReadBuffer& buffer) const;
    // The target of a symbolic link, or nothing.
    std::optional<std::string> readLink(const char* relativePath) const;
    // The numeric entries of the root, ascending.
    std::vector<int32_t> numericEntries() const;
    // The same into `numbers`, reusing its storage.
    void numericEntries(std::vector<int32_t>& numbers) const;
    // The names of the entries of a folder below the root that start with `prefix`, sorted.
    std::vector<std::string> entriesStartingWith(const char* relativeFolder,
                                                 std::string_view prefix) const;

private:
    int fd_ = -1;
};

// A file read once a tick or so: kept open after its first read and read again from its start
// (one system call in place of three). A read that fails, as one of a removed device's
// attribute does, opens the path afresh. Suits the kernel's own files, which are never replaced
// under their names.
class KeptFile {
public:
    KeptFile(const ProcDirectory& folder, std::string path)
        : folder_(&folder), path_(std::move(path)) {}

    bool read(std::string& buffer);

private:
    const ProcDirectory* folder_;
    std::string path_;
    OpenFile file_;
};

}  // namespace yipp
