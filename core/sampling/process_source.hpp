#pragma once

#include <vector>

#include "core/sampling/raw_process.hpp"

namespace yipp {

// Where the user's processes come from; the live one reads /proc.
class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // The current user's processes of this moment. Never fails: what cannot be read is left out.
    virtual std::vector<RawProcess> snapshot() = 0;
    // The same into `records`, whose storage a source may reuse: records updated in place keep
    // their strings' memory from one tick to the next.
    virtual void snapshotInto(std::vector<RawProcess>& records) { records = snapshot(); }
    // Whether the machine's I/O was strained at the last tick. A source that reads a process's
    // disk counter only when the process ran reads every one while this holds, since a process
    // can wait on the disk for a whole tick without a clock tick of CPU time.
    virtual void setIoStrained(bool /*strained*/) {}
};

}  // namespace yipp
