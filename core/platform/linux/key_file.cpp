/*
 * Pulls one group out of key file text and looks up values in the result.
 */
#include "core/platform/linux/key_file.hpp"

#include "core/platform/linux/text_fields.hpp"

namespace yipp::linux_apps {

KeyFileEntries keyFileGroup(std::string_view text, std::string_view group) {
    KeyFileEntries entries;
    enum class Where { before, inside, after } where = Where::before;
    linux_text::forEachLine(text, [&](std::string_view raw) {
        const std::string_view line = linux_text::trim(raw);
        if (where == Where::after || line.empty() || line.front() == '#') return;
        if (line.front() == '[') {
            // For "[" alone the first test fails, so the length minus two is never computed on a
            // one-character line.
            const bool named = line.back() == ']' && line.substr(1, line.size() - 2) == group;
            // A header of whatever name closes the open group, so a later group of the same name
            // adds nothing.
            if (where == Where::inside)
                where = Where::after;
            else if (named)
                where = Where::inside;
            return;
        }
        if (where != Where::inside) return;
        // The first "=" splits the line: "Exec=env A=1" gives the key "Exec" and the value "env
        // A=1".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return;
        entries.emplace_back(linux_text::trim(line.substr(0, equals)),
                             linux_text::trim(line.substr(equals + 1)));
    });
    return entries;
}

const std::string* keyFileValue(const KeyFileEntries& entries, std::string_view key) {
    for (const auto& [name, value] : entries) {
        if (name == key) return &value;
    }
    // The pointer returned above points into the caller's entries and lasts only as long as they
    // stay unchanged.
    return nullptr;
}

}  // namespace yipp::linux_apps
