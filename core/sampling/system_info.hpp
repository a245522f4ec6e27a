#pragma once

#include <cstdint>

namespace yipp {

// The machine's size, which each platform layer supplies (the Linux one in
// core/platform/linux/system_info.cpp): installed memory in bytes (read once) and the logical
// processors online.
namespace SystemInfo {
uint64_t physicalMemory();
int logicalCores();
}  // namespace SystemInfo

}  // namespace yipp
