/*
 * Reads the few values the program needs from a desktop entry's text. localeVariants makes an
 * ordered list of locales, and parseDesktopEntry tries them in that order as "Name[...]" keys
 * before the plain Name. An Exec value is undone in two layers, first the string escapes and then
 * the quoting, and its program is reduced to a file name. Nothing is kept between calls.
 */
#include "core/platform/linux/desktop_entry.hpp"

#include "core/common/path_text.hpp"
#include "core/platform/linux/key_file.hpp"

namespace yipp::linux_apps {

namespace {

// "\s", "\n", "\t", "\r" and "\\" in string values.
std::string unescapeValue(std::string_view value) {
    std::string plain;
    plain.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays.
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain.push_back(value[i]);
            continue;
        }
        // Taking the next character here uses up the pair, so in "\\s" the two backslashes give
        // one and the "s" stays a letter. An unknown escape loses its backslash: "\;" gives ";".
        const char next = value[++i];
        plain.push_back(next == 's'   ? ' '
                        : next == 'n' ? '\n'
                        : next == 't' ? '\t'
                        : next == 'r' ? '\r'
                                      : next);
    }
    return plain;
}

std::string fileName(std::string_view path) {
    return std::string(lastPathComponent(path));
}

// The words of an Exec line, with double quotes and the backslashes inside them removed.
std::vector<std::string> execWords(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from the word's text, so that a quoted empty string still counts as a word.
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < exec.size())
                word.push_back(exec[++i]);
            else
                word.push_back(c);
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // A string that was moved from holds unspecified text, so it is emptied before the
            // next word.
            word.clear();
            inWord = false;
        } else {
            // Quotes may open in the middle of a word and do not end it: a"b c"d is the one word
            // "ab cd".
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word.push_back(c);
        }
    }
    // The last word has no blank after it. An unclosed quote ends with the text and its word is
    // kept.
    if (inWord) words.push_back(std::move(word));
    return words;
}

// A missing key, passed as null, counts as false.
bool isTrue(const std::string* value) {
    return value && (*value == "true" || *value == "1");
}

bool listsCategory(const std::string* categories, std::string_view category) {
    if (!categories) return false;
    std::string_view rest = *categories;
    // A closing ";" leaves an empty rest and ends the loop: "System;TerminalEmulator;" has two
    // entries.
    while (!rest.empty()) {
        const auto end = rest.find(';');
        if (rest.substr(0, end) == category) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// The first locale that has a key wins, so the list must run from most to least specific. Null
// means that there is no name at all.
const std::string* localisedName(const KeyFileEntries& entries,
                                 const std::vector<std::string>& locales) {
    for (const std::string& locale : locales) {
        if (const std::string* name = keyFileValue(entries, "Name[" + locale + "]")) return name;
    }
    return keyFileValue(entries, "Name");
}

}  // namespace

std::vector<std::string> localeVariants(std::string_view messagesLocale) {
    if (messagesLocale.empty() || messagesLocale == "C" || messagesLocale == "POSIX") return {};
    std::string_view modifier;
    // The modifier comes after the codeset, so it has to be taken off before the cut at "." would
    // drop it. It keeps its "@" and can be appended as it is.
    if (const auto at = messagesLocale.find('@'); at != std::string_view::npos) {
        modifier = messagesLocale.substr(at);
        messagesLocale = messagesLocale.substr(0, at);
    }
    messagesLocale = messagesLocale.substr(0, messagesLocale.find('.'));
    const std::string_view language = messagesLocale.substr(0, messagesLocale.find('_'));
    // The sizes differ just when an underscore was found. "sr@latin" has no country and gives
    // "sr@latin" and "sr".
    const bool hasCountry = language.size() != messagesLocale.size();

    std::vector<std::string> variants;
    if (hasCountry && !modifier.empty())
        variants.push_back(std::string(messagesLocale) + std::string(modifier));
    if (hasCountry) variants.emplace_back(messagesLocale);
    if (!modifier.empty()) variants.push_back(std::string(language) + std::string(modifier));
    variants.emplace_back(language);
    return variants;
}

std::optional<std::string> executableNameInExec(std::string_view exec) {
    const auto words = execWords(exec);
    std::size_t first = 0;
    // Comparing the file name also recognises "/usr/bin/env". "env LANG=C /usr/bin/foo %U" skips
    // two words and gives "foo"; "env" alone gives nothing.
    if (first < words.size() && fileName(words[first]) == "env") {
        ++first;
        while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
    }
    if (first >= words.size() || words[first].empty()) return std::nullopt;
    return fileName(words[first]);
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text,
                                              const std::vector<std::string>& locales) {
    const auto entries = keyFileGroup(text, "Desktop Entry");
    if (entries.empty()) return std::nullopt;
    DesktopEntry entry;
    entry.hidden = isTrue(keyFileValue(entries, "Hidden"));
    // Returned before the name is checked, as an entry and not as nothing: DesktopEntryIndex::find
    // stops at a hidden entry but goes on to the next folder after nothing.
    if (entry.hidden) return entry;

    const std::string* type = keyFileValue(entries, "Type");
    const std::string* name = localisedName(entries, locales);
    // A missing Type is accepted; one that is present has to match.
    if ((type && *type != "Application") || !name || name->empty()) return std::nullopt;
    entry.name = unescapeValue(*name);
    if (const std::string* icon = keyFileValue(entries, "Icon"); icon && !icon->empty())
        entry.icon = unescapeValue(*icon);
    // TryExec is taken whole as a path, so blanks in it do not split it as they would in Exec.
    if (const std::string* tryExec = keyFileValue(entries, "TryExec"); tryExec && !tryExec->empty())
        entry.executableName = fileName(unescapeValue(*tryExec));
    else if (const std::string* exec = keyFileValue(entries, "Exec"))
        entry.executableName = executableNameInExec(unescapeValue(*exec));
    entry.terminalEmulator = listsCategory(keyFileValue(entries, "Categories"), "TerminalEmulator");
    return entry;
}

}  // namespace yipp::linux_apps
