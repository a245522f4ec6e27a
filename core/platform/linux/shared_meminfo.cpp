/*
 * Shares one parsed meminfo reading between the process pass and the machine state under a mutex:
 * a pass clears it, fills it on first need, and the machine state takes it away.
 */
#include "core/platform/linux/shared_meminfo.hpp"

#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

SharedMeminfo::SharedMeminfo(std::function<bool(std::string&)> readFile)
    : readFile_(std::move(readFile)) {}

std::shared_ptr<SharedMeminfo> SharedMeminfo::fromProc(const std::string& procRoot) {
    auto proc = std::make_shared<ProcDirectory>(procRoot);
    auto meminfo = std::make_shared<KeptFile>(*proc, "meminfo");
    return std::make_shared<SharedMeminfo>(
        [proc, meminfo](std::string& text) { return meminfo->read(text); });
}

void SharedMeminfo::startProcessPass() {
    std::lock_guard lock(mutex_);
    kept_.reset();
}

std::optional<procfs::Meminfo> SharedMeminfo::forProcessPass() {
    std::lock_guard lock(mutex_);
    if (!kept_) kept_ = readNow();
    // A failed read is kept too, as an engaged outer optional holding nothing, so one pass never
    // tries twice.
    return *kept_;
}

std::optional<procfs::Meminfo> SharedMeminfo::forMachineState() {
    std::lock_guard lock(mutex_);
    std::optional<procfs::Meminfo> reading = kept_ ? *kept_ : readNow();
    kept_.reset();
    return reading;
}

// Callers hold the mutex, since the text buffer is reused between reads.
std::optional<procfs::Meminfo> SharedMeminfo::readNow() {
    return readFile_(text_) ? procfs::parseMeminfo(text_) : std::nullopt;
}

}  // namespace yipp
