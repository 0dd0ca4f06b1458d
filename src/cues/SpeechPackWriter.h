#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Writes speech.pak (used by the packer tool and by tests that need packs of their own).
namespace tollbell::SpeechPackWriter
{

// One voice pack: its manifest and its atom files by file name.
struct Pack
{
    juce::String name;
    juce::var manifest;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> atoms;
};

// The pack's JSON text: {"manifest": ..., "atoms": {file: hex, ...}}, atoms sorted by name.
juce::String packJson (const Pack& pack);

// gzip, then the payload key.
juce::MemoryBlock encodePayload (const juce::MemoryBlock& plain);
juce::MemoryBlock encodePayload (const juce::String& jsonText);

// The container around already encoded payloads (name, payload).
juce::MemoryBlock buildContainer (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries, uint16_t version = 1);

// The whole file for a list of packs. Deterministic: the same packs give the same bytes.
juce::MemoryBlock buildSpeechPack (const std::vector<Pack>& packs);

} // namespace tollbell::SpeechPackWriter
