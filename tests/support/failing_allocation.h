#pragma once

#include <cstddef>

// A test binary that links failing_allocation.cpp replaces the global operator new, so that a
// test can make one allocation fail as running out of memory would.
namespace failingAllocation {

// The nth allocation from now on throws std::bad_alloc; the ones after it succeed again.
void arm(std::size_t nth);
void disarm();
// Whether the armed allocation was reached since the last arm().
bool fired();

// Lets allocations succeed while it lives, for the test's own bookkeeping.
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    std::size_t m_countdown;
};

} // namespace failingAllocation
