#pragma once

#include <array>
#include <cstdint>

// The speech.pak container, shared by the reader in the plug-in and the packer tool.
//   "CPSP", version (u16 LE) = 1, entry count (u16 LE), then per entry:
//   name length (u16 LE), name (UTF-8), payload length (u32 LE), payload.
// A payload is the pack's JSON text, gzip-compressed, then XOR-ed with the key below
// (byte i with key[i % 32], i counting from the start of the payload).
namespace tollbell::SpeechPackFormat
{

inline constexpr char magic[4] = { 'C', 'P', 'S', 'P' };
inline constexpr uint16_t version = 1;
inline constexpr uint32_t headerSize = 8;

inline constexpr std::array<uint8_t, 32> payloadKey {
    0x54, 0x6f, 0x6c, 0x6c, 0x62, 0x65, 0x6c, 0x6c, 0x9e, 0x21, 0xc4, 0x57, 0x08, 0xb3, 0x6a, 0xf1,
    0x3d, 0x92, 0x5e, 0x07, 0xe8, 0x44, 0xab, 0x19, 0x70, 0xcf, 0x26, 0x8d, 0x3b, 0xd5, 0x61, 0x0e
};

// XOR is its own inverse: the same call scrambles and unscrambles.
inline void applyPayloadKey (uint8_t* data, size_t size) noexcept
{
    for (size_t i = 0; i < size; ++i)
        data[i] ^= payloadKey[i % payloadKey.size()];
}

} // namespace tollbell::SpeechPackFormat
