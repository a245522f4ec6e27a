/*
 * Gives each test object a unique temporary folder, fills it with files and links on request,
 * creating parent folders as needed, and deletes the whole tree in the destructor.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace yipp::testing {

// A throwaway folder standing in for /proc or /sys; removed when the test ends.
class FixtureTree {
public:
    FixtureTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "yipp-fixture-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~FixtureTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string path() const { return root_.string(); }

    // The relative path must not begin with a slash, since joining an absolute path would replace
    // root_ and write outside the tree. An existing file is overwritten.
    void write(const std::string& relative, const std::string& text) const {
        const auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void link(const std::string& relative, const std::string& target) const {
        const auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // create_symlink fails if the name is taken, so an older file or link goes first.
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    }

private:
    std::filesystem::path root_;
};

}  // namespace yipp::testing
