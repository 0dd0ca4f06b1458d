#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tollbell
{

// This instance's output slot: the numbered folder its cue WAV is written to (see
// ProjectOutputPaths), taken on the first render and kept with the saved state, and the
// only files it ever deletes (its own outputs; a remembered path from a state is outside
// input and is forgotten, never deleted).
//
// Any thread but the audio thread (the number is atomic; the files are the caller's
// thread's to touch).
class OutputSlots
{
public:
    int32_t slot() const noexcept { return cueSlotId.load(); }
    // A saved state's slot (0: none).
    void restore (int32_t slot) noexcept { cueSlotId = slot; }
    void forget() noexcept { cueSlotId = 0; }

    // The WAV the next render writes: this instance's slot, taking the first free one when
    // it has none yet; its folder exists.
    juce::File reserveOutputFile();

    // A render's output no longer stands: deleted, by its slot when the instance has one,
    // else only when the remembered path is one of our own outputs.
    void deleteOutput (const juce::String& rememberedOutput) const;
    // A cleared session's files: the remembered output (when our own) and everything of
    // `slot` (the slot the session had; it is forgotten before the files go).
    static void deleteAll (int32_t slot, const juce::String& rememberedOutput);

private:
    std::atomic<int32_t> cueSlotId { 0 };
};

} // namespace tollbell
