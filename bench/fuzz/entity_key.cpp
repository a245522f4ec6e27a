// Fuzzes the EntityKey decoder with arbitrary JSON.
#include "core/sampling/entity_key.hpp"

#include "bench/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto key = yipp::fuzz::decode<yipp::EntityKey>(data, size)) {
        yipp::fuzz::expectRoundTrip(*key);
    }
    return 0;
}
