// One live sampling tick, wired as the app wires it, against two floors of reading
// /proc/<pid>/stat for every process: opened, read and closed each time (what a sampler that
// keeps nothing open must do), and kept open and read again with pread (what keeping files
// open allows). At this machine's process count and with 1,000 extra sleeping children. The
// same tick with no file kept open, and the first tick of a fresh source (which also reads every
// process's executable link and cgroup) are timed beside it, and so is a tick while the
// machine's I/O is strained, which reads every process's io file too, against a floor that
// reads each stat and io; each tick's heap allocations are counted. As root, a third round puts
// the children into 20 app units (app scopes with desktop entries), whose CPU and disk counters
// the tick then reads. For an exact process count, run it in a pid namespace of its own
// (`unshare --pid --fork --mount-proc`), where the only processes are its own: --children=N
// then makes N + 1.
//   bench_sampling [--children=N] [--units=U] [Google Benchmark options]
// With --paced=P --seconds=S it only reads every stat once every P seconds for S seconds, as an
// app's sampler would, and prints the CPU milliseconds of one pass.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/kills/kill_watch.hpp"
#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/linux_kill_counter_source.hpp"
#include "core/platform/linux/linux_machine_state_source.hpp"
#include "core/platform/linux/linux_unit_cpu_source.hpp"
#include "core/platform/linux/open_file_limit.hpp"
#include "core/platform/linux/proc_directory.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/app_grouper.hpp"
#include "core/sampling/cpu_calculator.hpp"
#include "core/sampling/sampler.hpp"

// Every heap allocation of the program is counted, so a tick's can be told. (GCC cannot see
// that these replacements pair malloc with free throughout.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<uint64_t> heapAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using namespace yipp;
namespace fs = std::filesystem;

// Sleeping children that exist for the lifetime of one benchmark run.
class SleepingChildren {
public:
    explicit SleepingChildren(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                for (;;) ::pause();
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~SleepingChildren() { stop(); }

    void stop() {
        for (pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
        pids_.clear();
    }
    const std::vector<pid_t>& pids() const { return pids_; }

private:
    std::vector<pid_t> pids_;
};

// App units as a desktop session makes them (app scopes in the cgroup v2 hierarchy, each with a
// desktop entry in a private XDG_DATA_HOME), with the given processes dealt out among them.
// Needs root; `made()` is 0 where the hierarchy cannot be written. Removed at the end.
class AppUnits {
public:
    AppUnits(int count, const std::vector<pid_t>& pids) {
        char folder[] = "/tmp/yipp-bench-units-XXXXXX";
        if (count <= 0 || ::mkdtemp(folder) == nullptr) return;
        dataHome_ = folder;
        fs::create_directories(dataHome_ / "applications");
        const auto mounts = procfs::parseCgroupCpuMounts(readFile("/proc/self/mountinfo"));
        if (!mounts.unified) return;
        const std::string uid = std::to_string(::getuid());
        const fs::path app = fs::path(*mounts.unified) / "user.slice" / ("user-" + uid + ".slice") /
                             ("user@" + uid + ".service") / "app.slice";
        for (int unit = 0; unit < count; ++unit) {
            const std::string id = "org.example.BenchUnit" + std::to_string(unit);
            const fs::path scope =
                app / ("app-gnome-" + id + "-" + std::to_string(::getpid()) + ".scope");
            std::error_code error;
            if (!fs::create_directories(scope, error)) break;
            scopes_.push_back(scope);
            std::ofstream(dataHome_ / "applications" / (id + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=Bench " << unit << "\nExec=sleep\n";
        }
        for (std::size_t at = 0; at < pids.size() && !scopes_.empty(); ++at)
            std::ofstream(scopes_[at % scopes_.size()] / "cgroup.procs") << pids[at] << std::flush;
        ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    }
    ~AppUnits() {
        // The processes go first (the caller's SleepingChildren); empty scopes can be removed.
        std::error_code ignored;
        if (!dataHome_.empty()) fs::remove_all(dataHome_, ignored);
    }
    void removeScopes() {
        for (const fs::path& scope : scopes_) {
            std::error_code ignored;
            fs::remove(scope, ignored);
        }
    }

    int made() const { return static_cast<int>(scopes_.size()); }

private:
    static std::string readFile(const char* path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path dataHome_;
    std::vector<fs::path> scopes_;
};

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<AppInfoProvider> desktopApps() {
    return std::make_shared<LinuxAppInfoProvider>(
        DesktopEntryIndex::fromEnvironment([](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        }));
}

// The process source as the app has it, but told every tick that the machine's I/O is
// strained, so it reads every process's io file and not only those of the processes that ran.
class StrainedProcessSource : public ProcessSource {
public:
    explicit StrainedProcessSource(std::shared_ptr<ProcfsProcessSource> source)
        : source_(std::move(source)) {
        source_->setIoStrained(true);
    }
    std::vector<RawProcess> snapshot() override { return source_->snapshot(); }
    void snapshotInto(std::vector<RawProcess>& records) override { source_->snapshotInto(records); }
    void setIoStrained(bool /*strained*/) override {}

private:
    std::shared_ptr<ProcfsProcessSource> source_;
};

// The sampler as the app's shell builds it, disk readings included; `keptFiles` is how many
// files stay open. `ioStrained`: as if the machine's I/O were strained on every tick.
Sampler appSampler(std::size_t keptFiles, bool ioStrained = false) {
    auto meminfo = SharedMeminfo::fromProc("/proc");
    std::shared_ptr<ProcessSource> processes =
        std::make_shared<ProcfsProcessSource>("/proc", ::getuid(), keptFiles, meminfo);
    if (ioStrained) {
        processes = std::make_shared<StrainedProcessSource>(
            std::static_pointer_cast<ProcfsProcessSource>(processes));
    }
    const std::shared_ptr<LinuxUnitCpuSource> units = LinuxUnitCpuSource::fromMountTable();
    return Sampler(processes, AppGrouper(::getpid(), ::getuid(), desktopApps()),
                   std::make_shared<LinuxMachineStateSource>(
                       std::make_shared<RootedMachineFiles>("/proc", "/sys"), meminfo, nullptr),
                   KillWatch(std::make_shared<LinuxKillCounterSource>()), units, units);
}

std::size_t keptFileBound = 0;  // as the shell finds it, set in main

// `handBack`: each tick fills the snapshot of the tick before, as a caller that returns it does;
// else each tick makes a new one, as the app takes it today.
void timeTicks(benchmark::State& state, std::size_t keptFiles, bool handBack,
               bool ioStrained = false) {
    Sampler sampler = appSampler(keptFiles, ioStrained);
    // The first two ticks look up every process's app; the steady state is timed.
    Snapshot snapshot;
    for (int warmUp = 0; warmUp < 2; ++warmUp) sampler.sampleInto(seconds(), snapshot);
    std::size_t processes = 0;
    const uint64_t allocationsBefore = heapAllocations.load();
    for (auto _ : state) {
        if (handBack)
            sampler.sampleInto(seconds(), snapshot);
        else
            snapshot = sampler.sample(seconds());
        processes = 0;
        for (const Entity& entity : snapshot.entities) processes += entity.members.size();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["processes"] = static_cast<double>(processes);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(heapAllocations.load() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}

// The tick with every stat file kept open, its snapshot handed back.
void liveTick(benchmark::State& state) {
    timeTicks(state, keptFileBound, true);
}
// The same with a new snapshot each tick, as the app's main thread takes it today.
void newSnapshotTick(benchmark::State& state) {
    timeTicks(state, keptFileBound, false);
}
// With no file kept open: every stat opened, read and closed each tick; a new snapshot each tick.
void openingTick(benchmark::State& state) {
    timeTicks(state, 0, false);
}

// The tick while the machine's I/O is strained: every process's io file is read as well.
void strainedTick(benchmark::State& state) {
    timeTicks(state, keptFileBound, true, true);
}

void firstTick(benchmark::State& state) {
    const AppGrouper grouper(::getpid(), ::getuid(), desktopApps());
    for (auto _ : state) {
        ProcfsProcessSource source;
        CPUCalculator calculator;
        const auto entities = grouper.group(calculator.samples(source.snapshot(), seconds()));
        benchmark::DoNotOptimize(entities);
    }
}

// The floor: one read of each named file of /proc/<pid>/ for every process there is.
std::size_t readEvery(const ProcDirectory& proc, std::string& buffer,
                      std::initializer_list<const char*> files = {"stat"}) {
    char path[64];
    std::size_t bytes = 0;
    for (const int32_t pid : proc.numericEntries()) {
        for (const char* file : files) {
            std::snprintf(path, sizeof path, "%d/%s", pid, file);
            if (proc.read(path, buffer)) bytes += buffer.size();
        }
    }
    return bytes;
}

void statFloor(benchmark::State& state) {
    ProcDirectory proc("/proc");
    std::string buffer;
    for (auto _ : state) benchmark::DoNotOptimize(readEvery(proc, buffer));
}

// The floor of a tick under I/O strain: each process's stat and io, opened, read and closed.
void statAndIoFloor(benchmark::State& state) {
    ProcDirectory proc("/proc");
    std::string buffer;
    for (auto _ : state) benchmark::DoNotOptimize(readEvery(proc, buffer, {"stat", "io"}));
}

// The floor with every stat kept open: one pread of each (the pid list is still read each time,
// as a sampler must to find new processes).
void preadFloor(benchmark::State& state) {
    ProcDirectory proc("/proc");
    std::vector<std::pair<int32_t, OpenFile>> files;  // ascending by pid
    char path[64];
    for (const int32_t pid : proc.numericEntries()) {
        std::snprintf(path, sizeof path, "%d/stat", pid);
        files.emplace_back(pid, proc.open(path));
    }
    ReadBuffer buffer;
    std::vector<int32_t> pids;
    for (auto _ : state) {
        proc.numericEntries(pids);
        std::size_t bytes = 0;
        auto file = files.begin();
        for (const int32_t pid : pids) {
            while (file != files.end() && file->first < pid) ++file;
            if (file != files.end() && file->first == pid && file->second.readAll(buffer))
                bytes += buffer.text().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

double processCPUSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The floor at an app's pace: one pass every `pace` seconds, waking from sleep with cold caches
// as a sampler does, for `seconds`. Prints the CPU time of a pass in milliseconds.
int pacedFloor(double pace, double seconds) {
    ProcDirectory proc("/proc");
    std::string buffer;
    const int passes = std::max(1, static_cast<int>(seconds / pace));
    const auto period = std::chrono::duration<double>(pace);
    auto next = std::chrono::steady_clock::now();
    const double start = processCPUSeconds();
    for (int pass = 0; pass < passes; ++pass) {
        std::this_thread::sleep_until(next +=
                                      std::chrono::duration_cast<std::chrono::nanoseconds>(period));
        benchmark::DoNotOptimize(readEvery(proc, buffer));
    }
    std::printf("%.3f\n", (processCPUSeconds() - start) * 1000 / passes);
    return 0;
}

BENCHMARK(liveTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(newSnapshotTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(openingTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(strainedTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(firstTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(statFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(statAndIoFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(preadFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the ticks against both floors after each round, in CPU time: on a machine shared with
// other work, wall time mostly measures the others.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const std::string base = name.substr(0, name.find('/'));
            times_[base] = run.GetAdjustedCPUTime();
            for (const auto& [counter, value] : run.counters)
                counters_[base + "." + counter] = value;
        }
    }
    void printRatio(int extraChildren, int units = 0) const {
        const double tick = time("liveTick");
        const double opening = time("openingTick");
        const double fresh = time("newSnapshotTick");
        const double floor = time("statFloor");
        const double pread = time("preadFloor");
        if (tick <= 0 || floor <= 0 || pread <= 0) return;
        std::printf(
            "extra children %-5d app units %-3d processes %.0f\n"
            "  tick %.3f ms CPU (%.0f allocations), open-read-close floor %.3f ms, pread floor "
            "%.3f ms: tick / floor = %.2f, tick / pread floor = %.2f\n"
            "  tick with a new snapshot %.3f ms (%.0f allocations): / floor = %.2f, / pread "
            "floor = %.2f\n"
            "  tick with no file kept %.3f ms (%.0f allocations): / floor = %.2f\n",
            extraChildren, units, counter("liveTick.processes"), tick,
            counter("liveTick.allocations"), floor, pread, tick / floor, tick / pread, fresh,
            counter("newSnapshotTick.allocations"), fresh / floor, fresh / pread, opening,
            counter("openingTick.allocations"), opening / floor);
        if (const double strained = time("strainedTick"); strained > 0) {
            const double ioFloor = time("statAndIoFloor");
            std::printf(
                "  tick with I/O strained %.3f ms (%.0f allocations): / tick = %.2f, / floor = "
                "%.2f, / stat+io floor %.3f ms = %.2f\n",
                strained, counter("strainedTick.allocations"), strained / tick, strained / floor,
                ioFloor, ioFloor > 0 ? strained / ioFloor : 0.0);
        }
        if (const double first = time("firstTick"); first > 0)
            std::printf("  first tick %.3f ms, first tick / floor = %.2f\n", first, first / floor);
        std::printf("\n");
    }

private:
    double time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : found->second;
    }
    double counter(const std::string& name) const {
        const auto found = counters_.find(name);
        return found == counters_.end() ? 0 : found->second;
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};

// This program's own options, taken out of the arguments before Google Benchmark sees them.
struct Options {
    int children = 1000;  // extra sleeping children of the second round; 0 skips it
    int units = 20;       // app units the third round deals them into (as root); 0 skips it
    double pace = 0;      // seconds; above 0, only the paced floor runs
    double seconds = 60;  // how long the paced floor runs
};

Options takeOptions(int& argc, char** argv) {
    Options options;
    int kept = 1;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const auto value = [&](std::string_view flag) {
            return argument.starts_with(flag) ? std::optional(std::atof(argv[index] + flag.size()))
                                              : std::nullopt;
        };
        if (const auto children = value("--children=")) {
            options.children = static_cast<int>(*children);
        } else if (const auto units = value("--units=")) {
            options.units = static_cast<int>(*units);
        } else if (const auto pace = value("--paced=")) {
            options.pace = *pace;
        } else if (const auto seconds = value("--seconds=")) {
            options.seconds = *seconds;
        } else {
            argv[kept++] = argv[index];
        }
    }
    argc = kept;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = takeOptions(argc, argv);
    keptFileBound = open_file_limit::keptFileBound(open_file_limit::raiseSoftToHard());
    if (options.pace > 0) return pacedFloor(options.pace, options.seconds);
    const int children = options.children;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio(0);
    if (children > 0) {
        // The children settle before timing starts, as a long-running desktop's processes have.
        SleepingChildren sleepers(children);
        ProcfsProcessSource warmUp;
        warmUp.snapshot();
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio(children);
        // The same children in app units: each unit's counter is read once a tick.
        AppUnits units(options.units, sleepers.pids());
        if (units.made() > 0) {
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.printRatio(children, units.made());
        }
        sleepers.stop();
        units.removeScopes();
    }
    benchmark::Shutdown();
    return 0;
}
