#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t countdown = 0; // 0: disarmed
bool hasFired = false;

void* allocate(std::size_t size) {
    if (countdown != 0 && --countdown == 0) {
        hasFired = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

namespace failingAllocation {
void arm(std::size_t nth) {
    countdown = nth;
    hasFired = false;
}

void disarm() {
    countdown = 0;
}

bool fired() {
    return hasFired;
}

Pause::Pause() : m_countdown(countdown) {
    countdown = 0;
}

Pause::~Pause() {
    countdown = m_countdown;
}
} // namespace failingAllocation

// Every form that the default operator delete would pair with, so that memory taken here is
// given back with free (under the address sanitizer too). The aligned forms stay the library's.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
