#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <type_traits>

namespace tollbell
{

// A fixed-capacity queue from one producer thread to one consumer thread that neither
// allocates nor waits: the audio thread hands values over with `push`, the message thread
// takes them with `pop` in the order they were pushed. A push into a full queue is
// refused (false) and the value is lost; size it so that never happens in practice.
template <typename Value, int capacity>
class RealtimeQueue
{
    static_assert (std::is_trivially_copyable_v<Value>, "values are copied by the two threads without constructors that could allocate");

public:
    // Producer thread only.
    bool push (const Value& value) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 < 1)
            return false;
        slots[static_cast<size_t> (scope.startIndex1)] = value;
        return true;
    }

    // Consumer thread only: the oldest value, or false when the queue is empty.
    bool pop (Value& value) noexcept
    {
        const auto scope = fifo.read (1);
        if (scope.blockSize1 < 1)
            return false;
        value = slots[static_cast<size_t> (scope.startIndex1)];
        return true;
    }

private:
    // AbstractFifo keeps one slot free to tell full from empty.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Value, static_cast<size_t> (capacity + 1)> slots {};
};

} // namespace tollbell
