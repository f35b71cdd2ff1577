// How much memory reading a damaged mailing file may take: the largest single allocation is
// watched through the program-wide operator new of this test program.
#include "core/mailing/bvl_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void* allocate(std::size_t size) {
    if (g_watching.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The largest single allocation made while reading bytes.
std::size_t largestAllocationReading(const std::string& bytes) {
    g_largest = 0;
    g_watching = true;
    const BvlReadResult r = readBvl(bytes);
    g_watching = false;
    EXPECT_FALSE(r.ok);
    return g_largest;
}

std::string int32Bytes(std::int32_t value) {
    std::string s;
    for (int shift = 0; shift < 32; shift += 8)
        s += static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF);
    return s;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// A count that the rest of the file could just hold, followed by items that break off at once:
// reading takes memory for the items it read, not for the count.
TEST(BvlFileMemory, ADamagedCountCostsNoMoreThanTheFileItself) {
    const std::size_t filler = 1 << 20;
    const std::string head = std::string("\0\0\0\x01;", 5);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // One byte per name allowed; 0xFF starts a long length that the file does not hold.
        {"field names", head + int32Bytes(0) + int32Bytes(static_cast<std::int32_t>(filler)) +
                            std::string(filler, '\xff')},
        // Nine bytes per record allowed; each record's flags are missing.
        {"records",
         head + int32Bytes(static_cast<std::int32_t>(filler / 9)) + std::string(filler, '\xff')},
    };
    for (const Case& c : cases)
        EXPECT_LT(largestAllocationReading(c.bytes), c.bytes.size()) << c.what;
}
