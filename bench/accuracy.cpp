// How close the dog's CPU figures come to the kernel's own counts, at an app's pace:
// - an app unit whose only long-lived process is a shell running one 0.4 s busy program after
//   another (needs root, to make the app scope): the app's CPU against its cgroup's counter;
// - one long-lived busy process: its figure against pidstat's (Debian package sysstat).
// Prints each as a ratio (1.00 = the same).
//   bench_accuracy [--paced=P] [--seconds=S]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/linux_machine_state_source.hpp"
#include "core/platform/linux/linux_unit_cpu_source.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/sampler.hpp"

namespace {

using namespace yipp;
namespace fs = std::filesystem;

// Ties three things together: the scope's directory name, the desktop entry's file name and the
// entity key looked up in the samples. They have to agree for the app to be found.
constexpr const char* appID = "org.example.YippAccuracy";

std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Read from the steady clock, so only differences mean anything and a change of the wall clock
// can't distort them.
double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A shell running `script` in a process group of its own, in the given cgroups from its start:
// the constructor returns once the shell runs, so it is in them before the first sample.
class Shell {
public:
    Shell(const std::string& program, const std::string& script,
          const std::vector<fs::path>& cgroups = {}) {
        int started[2];
        // When the pipe or the fork fails, `pid_` stays at -1 and the destructor does nothing.
        if (::pipe2(started, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(started[0]);
            ::setpgid(0, 0);
            // Joined before exec, so the shell and everything it starts are counted in these
            // cgroups from their first moment. The flush makes each write reach the kernel.
            for (const fs::path& procs : cgroups) std::ofstream(procs) << ::getpid() << std::flush;
            ::execl(program.c_str(), "shell", "-c", script.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(started[1]);
        // The write end closes on exec, after the shell joined its cgroups.
        char byte = 0;
        // No byte is ever sent: read() returns 0 once the child's write end closes, by exec or by
        // exit. Only an interrupted read is tried again.
        while (pid_ > 0 && ::read(started[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
    }
    // The negative pid signals the whole process group, so programs the shell started die with it.
    // waitpid() then reaps the shell itself.
    ~Shell() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A copy would kill and reap the same process group a second time.
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The sampling chain the app runs, over this machine, with desktop entries from `dataHome`.
Sampler makeSampler(const fs::path& dataHome) {
    const std::string home = dataHome.string();
    auto apps = std::make_shared<LinuxAppInfoProvider>(
        DesktopEntryIndex::fromEnvironment([home](const char* name) -> std::optional<std::string> {
            // Only the bench's own folder can supply desktop entries. Other variables read as
            // unset, so entries installed on the machine don't affect the grouping.
            if (std::string_view(name) == "XDG_DATA_HOME") return home;
            if (std::string_view(name) == "XDG_DATA_DIRS") return "/nonexistent";
            return std::nullopt;
        }));
    return Sampler(std::make_shared<ProcfsProcessSource>(),
                   AppGrouper(::getpid(), ::getuid(), std::move(apps)),
                   std::make_shared<LinuxMachineStateSource>(), std::nullopt,
                   LinuxUnitCpuSource::fromMountTable());
}

// Samples every `pace` seconds for `span` seconds after a first sample, then calls `started`;
// `observe` gets each later tick's entities and length.
template <typename Started, typename Observe>
void run(Sampler& sampler, double pace, double span, Started started, Observe observe) {
    // The first sample is only a baseline, and its entities are dropped. `started` runs right
    // after it, so a counter read there covers nearly the same stretch as the later ticks.
    double last = seconds();
    sampler.sample(last);
    started();
    // A span of 20 at a pace of 2 gives 10 ticks; a span shorter than the pace still gives one.
    const int ticks = std::max(1, static_cast<int>(span / pace));
    auto next = std::chrono::steady_clock::now();
    for (int tick = 0; tick < ticks; ++tick) {
        // Deadlines advance from the previous deadline, not from the time of waking, so the time
        // spent sampling doesn't add up to drift.
        std::this_thread::sleep_until(next += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::duration<double>(pace)));
        // The measured length is passed on, not `pace`, because a wake-up may come late.
        const double now = seconds();
        observe(sampler.sample(now).entities, now - last);
        last = now;
    }
}

void shortLivedLoop(double pace, double span, const fs::path& work) {
    const auto mounts = procfs::parseCgroupCpuMounts(readFile("/proc/self/mountinfo"));
    if (!mounts.unified) {
        std::printf("short-lived loop: no cgroup v2 hierarchy, skipped\n");
        return;
    }
    const std::string uid = std::to_string(::getuid());
    const fs::path scope =
        fs::path(*mounts.unified) / "user.slice" / ("user-" + uid + ".slice") /
        ("user@" + uid + ".service") / "app.slice" /
        ("app-gnome-" + std::string(appID) + "-" + std::to_string(::getpid()) + ".scope");
    std::error_code error;
    // Also false when the directory already exists, so the run goes on only with a scope it has
    // just made.
    if (!fs::create_directories(scope, error)) {
        std::printf("short-lived loop: cannot make an app scope (run as root), skipped\n");
        return;
    }
    fs::create_directories(work / "applications");
    // Written before makeSampler() is called, so the entry is there when the index is built.
    std::ofstream(work / "applications" / (std::string(appID) + ".desktop"))
        << "[Desktop Entry]\nType=Application\nName=Accuracy\nExec=shell\n";
    const auto counter = [&] {
        // The kernel counts in microseconds; the result is in seconds. An unreadable counter
        // counts as 0.
        return static_cast<double>(
                   procfs::parseCpuStatUsage(readFile(scope / "cpu.stat")).value_or(0)) /
               1e6;
    };
    {
        // --foreground keeps timeout from moving into a process group of its own, where the kill
        // in ~Shell() would miss it. Each busy program lives 0.4 s, so at the default pace of 2 s
        // several start and end between two samples.
        const Shell loop(
            "/usr/bin/dash",
            "while :; do timeout --foreground 0.4 /usr/bin/dash -c 'while :; do :; done'; done",
            {scope / "cgroup.procs"});
        Sampler sampler = makeSampler(work);
        double start = 0;
        double app = 0;
        double members = 0;
        const auto started = [&] { start = counter(); };
        run(sampler, pace, span, started, [&](const std::vector<Entity>& entities, double elapsed) {
            for (const Entity& entity : entities) {
                if (entity.key != EntityKey::app(std::string(appID) + ".desktop")) continue;
                // Turns a percentage into CPU seconds: 50 % over a 2 s tick adds 1 s.
                app += entity.cpuPercent / 100 * elapsed;
                // Leaves out the share of processes that have finished, to show what counting live
                // ones alone would give.
                members += (entity.cpuPercent - entity.finishedCpuPercent) / 100 * elapsed;
            }
        });
        // Read straight after the last tick, while the loop still runs, so both totals end at
        // about the same time.
        const double counted = counter() - start;
        std::printf(
            "short-lived loop (%.0f s at a %.0f s pace): app %.2f s CPU, its live "
            "processes alone %.2f s, cgroup counter %.2f s; app / counter = %.2f, "
            "live processes / counter = %.2f\n",
            span, pace, app, members, counted, app / counted, members / counted);
    }
    // The loop's children, killed with it, leave the scope once they are reaped.
    for (int wait = 0; wait < 50 && !readFile(scope / "cgroup.procs").empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A cgroup directory can be removed only once it holds no processes, hence the wait of up to 5
    // s. It goes as a bare directory, since its control files can't be deleted one by one.
    fs::remove(scope, error);
}

// pidstat's average %CPU of one process over `intervals` of `pace` seconds.
std::optional<double> pidstatAverage(pid_t pid, double pace, int intervals) {
    // The C locale keeps the "Average:" label and the decimal point in the form the parsing below
    // expects.
    const std::string command = "LC_ALL=C pidstat -p " + std::to_string(pid) + " " +
                                std::to_string(static_cast<int>(pace)) + " " +
                                std::to_string(intervals) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
    // The column is taken from the headings, so it doesn't depend on which other columns are
    // printed.
    std::optional<std::size_t> column;
    std::optional<double> average;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        for (std::size_t at = 0; at < words.size(); ++at)
            if (words[at] == "%CPU") column = at;
        // A heading line that itself starts with "Average:" matches too and gives 0, as "%CPU"
        // isn't a number. The line of figures after it overwrites that, because the last match
        // wins.
        if (column && !words.empty() && words[0] == "Average:" && *column < words.size())
            average = std::atof(words[*column].c_str());
    }
    return average;
}

void longLivedProcess(double pace, double span, const fs::path& work) {
    // A copy under its own path gives the process an entity key that no other running dash shares.
    const fs::path program = work / "yipp-accuracy-busy";
    std::error_code error;
    fs::copy_file("/usr/bin/dash", program, fs::copy_options::overwrite_existing, error);
    const Shell busy(program.string(), "while :; do :; done");
    const int intervals = std::max(1, static_cast<int>(span / pace));
    std::optional<double> pidstat;
    // pidstat blocks for the whole span, so it runs beside the sampler to watch the same stretch.
    // The thread writes `pidstat`, which may be read only after the join.
    std::thread reader([&] { pidstat = pidstatAverage(busy.pid(), pace, intervals); });
    Sampler sampler = makeSampler(work);
    double ours = 0;
    double elapsedTotal = 0;
    run(
        sampler, pace, span, [] {},
        [&](const std::vector<Entity>& entities, double elapsed) {
            for (const Entity& entity : entities) {
                if (entity.key != EntityKey::process(program.string())) continue;
                // Weighted by tick length: 90 % for 2 s and 100 % for 3 s make 480 over 5 s, or 96
                // %. Ticks in which the process isn't listed count towards neither sum.
                ours += entity.cpuPercent * elapsed;
                elapsedTotal += elapsed;
            }
        });
    reader.join();
    // Also keeps both divisions below from dividing by zero.
    if (!pidstat || *pidstat <= 0 || elapsedTotal <= 0) {
        std::printf("long-lived process: pidstat gave nothing (install sysstat), skipped\n");
        return;
    }
    const double average = ours / elapsedTotal;
    std::printf(
        "long-lived process (%.0f s at a %.0f s pace): %.1f %% against pidstat's %.1f %%; "
        "ratio = %.2f\n",
        span, pace, average, *pidstat, average / *pidstat);
}

}  // namespace

int main(int argc, char** argv) {
    double pace = 2;
    double span = 20;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // The offsets 8 and 10 are the lengths of "--paced=" and "--seconds=". Arguments that
        // match neither are ignored.
        if (argument.starts_with("--paced=")) pace = std::atof(argv[index] + 8);
        if (argument.starts_with("--seconds=")) span = std::atof(argv[index] + 10);
    }
    // A writable array, because mkdtemp() replaces the X's in place with the name it chose.
    char folder[] = "/tmp/yipp-accuracy-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    // One after the other, so the two busy loads don't compete for the CPU.
    shortLivedLoop(pace, span, folder);
    longLivedProcess(pace, span, folder);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
