/*
 * Turns launch at login on and off by writing or removing one desktop entry. forCurrentUser()
 * finds the config folder and the program path; set() and adoptIfInstalled() then go through
 * write() and remove(), which touch the disk. Nothing about the entry is cached, so each question
 * is answered from the file as it is now. The steps that can fail return an error text, and none
 * means success.
 */
#include "app/desktop/session/autostart_entry.hpp"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/desktop/session/resource_paths.hpp"
#include "core/common/atomic_file.hpp"

namespace yipp {

namespace {

// Inside double quotes these take a backslash.
bool isReservedInQuotes(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

// Turns a"b into "a\"b", with the outer quotes included.
std::string quoted(const std::string& argument) {
    std::string text = "\"";
    for (char c : argument) {
        if (isReservedInQuotes(c)) text += '\\';
        text += c;
    }
    return text + '"';
}

// The escapes every string value of a desktop entry goes through.
constexpr std::array<std::pair<char, std::string_view>, 4> stringEscapes{
    {{'\\', "\\\\"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\r', "\\r"}}};

// Each character of the input is looked up once, so a backslash added by an escape is not escaped
// again.
std::string escapedString(const std::string& text) {
    std::string value;
    for (char c : text) {
        const auto escape = std::find_if(stringEscapes.begin(), stringEscapes.end(),
                                         [c](const auto& entry) { return entry.first == c; });
        if (escape == stringEscapes.end()) {
            value += c;
        } else {
            value += escape->second;
        }
    }
    return value;
}

// In Exec a literal percent sign is doubled, so it does not read as a field code.
std::string withoutFieldCodes(const std::string& text) {
    std::string value;
    for (char c : text) {
        value += c;
        if (c == '%') value += '%';
    }
    return value;
}

// A running program whose file was replaced or removed reads " (deleted)" in /proc.
std::filesystem::path withoutDeletedMark(std::filesystem::path program) {
    constexpr std::string_view deleted = " (deleted)";
    std::string text = program.string();
    if (!text.ends_with(deleted)) return program;
    text.resize(text.size() - deleted.size());
    return text;
}

// A file that cannot be opened reads as empty. That never equals contents(), so adoptIfInstalled()
// then tries to rewrite it.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string failure(std::string_view step, const std::filesystem::path& path,
                    const std::error_code& error) {
    return std::string(step) + " " + path.string() + ": " + error.message();
}

}  // namespace

AutostartEntry::AutostartEntry(std::filesystem::path configFolder,
                               std::filesystem::path programPath, bool installed)
    : configFolder_(std::move(configFolder)),
      programPath_(std::move(programPath)),
      installed_(installed) {}

// Needs a living QCoreApplication, which applicationFilePath() asks for the program's path.
AutostartEntry AutostartEntry::forCurrentUser() {
    // Qt follows the XDG rules: $XDG_CONFIG_HOME when set and absolute, else ~/.config.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const std::string running = QCoreApplication::applicationFilePath().toStdString();
    const std::string searchPath = qEnvironmentVariable("PATH").toStdString();
    // Both values come from the same search, so installed_ is true exactly when the path was found
    // through $PATH.
    return AutostartEntry(config.toStdString(), stableProgramPath(running, searchPath),
                          installedProgramPath(running, searchPath).has_value());
}

std::filesystem::path AutostartEntry::stableProgramPath(std::filesystem::path running,
                                                        std::string_view searchPath) {
    running = withoutDeletedMark(std::move(running));
    return installedProgramPath(running, searchPath).value_or(running);
}

std::optional<std::filesystem::path> AutostartEntry::installedProgramPath(
    std::filesystem::path running, std::string_view searchPath) {
    running = withoutDeletedMark(std::move(running));
    // The search goes by this file name, so a link to the program under another name is not found.
    const std::filesystem::path name = running.filename();
    while (!searchPath.empty()) {
        // Without a further colon find() returns npos, which min() cuts to the length. For
        // "/usr/bin:/bin" colon is 8, the folder is "/usr/bin" and nine characters are dropped;
        // the next round takes "/bin" and leaves the list empty, which ends the loop.
        const std::size_t colon = std::min(searchPath.find(':'), searchPath.size());
        const std::filesystem::path folder(searchPath.substr(0, colon));
        // Dropped before the checks below, so that skipping an entry still moves on to the next
        // one.
        searchPath.remove_prefix(std::min(colon + 1, searchPath.size()));
        // Relative entries depend on the folder the session starts in.
        if (!folder.is_absolute()) continue;
        std::error_code error;
        const std::filesystem::path candidate = (folder / name).lexically_normal();
        // equivalent() follows links and compares the files themselves. The candidate is returned
        // as spelled in the list, not the target it resolves to, so a link stays valid when it is
        // pointed at a newer version. A folder without the program sets error, and the search goes
        // on.
        if (std::filesystem::equivalent(candidate, running, error) && !error) return candidate;
    }
    return std::nullopt;
}

std::filesystem::path AutostartEntry::folder() const {
    return configFolder_ / "autostart";
}

std::filesystem::path AutostartEntry::filePath() const {
    return folder() / fileName;
}

// Only the presence of the file counts, not what it says, and an error while looking reads as off.
bool AutostartEntry::isEnabled() const {
    std::error_code error;
    return std::filesystem::is_regular_file(filePath(), error);
}

std::optional<std::string> AutostartEntry::set(bool enabled) const {
    const std::optional<std::string> error = enabled ? write() : remove();
    if (!error) return std::nullopt;
    return std::string(enabled ? "Couldn't turn on launch at login: "
                               : "Couldn't turn off launch at login: ") +
           *error;
}

std::optional<std::string> AutostartEntry::adoptIfInstalled() const {
    // Without an entry nothing is written, so launch at login stays off for a user who turned it
    // off. An entry that already matches is not touched.
    if (!installed_ || !isEnabled() || readAll(filePath()) == contents()) return std::nullopt;
    if (auto error = write()) return "Couldn't update launch at login: " + *error;
    return std::nullopt;
}

std::optional<std::string> AutostartEntry::write() const {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder(), error);
    if (error) return failure("creating", folder(), error);
    return writeFileAtomically(filePath(), contents());
}

std::optional<std::string> AutostartEntry::remove() const {
    std::error_code error;
    // Removing a file that is not there is no error, so turning launch off twice succeeds.
    std::filesystem::remove(filePath(), error);
    // A file where the folder should be means there is no entry either.
    if (error && error != std::errc::not_a_directory) return failure("removing", filePath(), error);
    return std::nullopt;
}

// The text depends on programPath_ alone, so the same path gives the same bytes and
// adoptIfInstalled() can compare them. TryExec is a plain string value, not a command line, so its
// path gets the string escapes but no quotes and no doubled percent signs.
std::string AutostartEntry::contents() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=yippYippCPU\n"
           "Comment=A small dog in the tray that barks at apps hogging the CPU or memory\n"
           "Exec=" +
           execValue(programPath_.string()) +
           "\n"
           // Once the program is gone (the package removed) the session skips the entry.
           "TryExec=" +
           escapedString(programPath_.string()) +
           "\n"
           "Icon=" +
           std::string(applicationId) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// The order matters, because a reader undoes these layers from the outside in. For /opt/a$b%
// quoting gives "/opt/a\$b%", doubling the percent sign gives "/opt/a\$b%%", and the string
// escapes give "/opt/a\\$b%%". A backslash in the path ends up as four.
std::string AutostartEntry::execValue(const std::string& program) {
    return escapedString(withoutFieldCodes(quoted(program)));
}

}  // namespace yipp
