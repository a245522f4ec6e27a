/*
 * Answers reads, folder listings and core counts from values a test sets, and tallies each request
 * before looking for an answer, so failed lookups count too. Folders are not stored: a listing is
 * worked out from the paths in the file map.
 */
#pragma once

#include <map>
#include <string>
#include <utility>

#include "core/platform/linux/machine_files.hpp"

namespace yipp::testing {

// Machine files held in memory, counting every read, listing and processor count asked for.
class CountingMachineFiles : public MachineFiles {
public:
    std::map<std::pair<Root, std::string>, std::string> files;
    std::map<std::pair<Root, std::string>, int> reads;  // by file, also for missing ones
    // The root is not part of this key, so the same folder under two roots shares one tally.
    std::map<std::string, int> listings;                // by folder
    int cores = 4;
    int coreLooks = 0;

    void put(Root root, const std::string& path, const std::string& text) {
        files[{root, path}] = text;
    }
    int readsOf(Root root, const std::string& path) const {
        // Looks up with find, as indexing would add a zero entry.
        const auto found = reads.find({root, path});
        return found == reads.end() ? 0 : found->second;
    }

    bool read(Root root, const char* path, std::string& text) override {
        ++reads[{root, path}];
        const auto found = files.find({root, path});
        if (found == files.end()) return false;
        text = found->second;
        return true;
    }
    std::vector<std::string> list(Root root, const char* folder, std::string_view prefix) override {
        ++listings[folder];
        const std::string below = std::string(folder) + "/";
        std::vector<std::string> names;
        for (const auto& [key, text] : files) {
            const std::string& path = key.second;
            if (key.first != root || !path.starts_with(below)) continue;
            // For folder "a" and path "a/12/stat" this takes the 2 characters between the slashes,
            // "12". Without a second slash the count is huge and substr stops at the path's end.
            std::string name =
                path.substr(below.size(), path.find('/', below.size()) - below.size());
            // The map is sorted, so paths within one subfolder are neighbours and comparing with
            // the last name drops the repeats.
            if (name.starts_with(prefix) && (names.empty() || names.back() != name))
                names.push_back(std::move(name));
        }
        return names;
    }
    int onlineCores() override {
        ++coreLooks;
        return cores;
    }
};

}  // namespace yipp::testing
