#pragma once

#include <cstddef>

namespace tollbell::test
{

// Counts heap allocations made by the calling thread while an instance is alive.
// The test binary replaces the global operator new to feed it.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    size_t count() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    size_t startCount;
    bool wasCounting;
};

} // namespace tollbell::test
