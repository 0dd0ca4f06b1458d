// Writes Tollbell's four seamless surface textures as PNG files, byte for byte the same on
// every run: brushed aluminium (airport theme) and painted metal (military theme), each
// also as a darker recessed-well variant. Noise and streaks come from a fixed seed; every
// pattern wraps around both edges, so the tiles join without seams.
// Usage: tollbell_make_textures OUT_DIR
// Plain C++ on purpose: it runs before the plug-in's own code is built.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ToolUsage.h"

namespace
{
// Every texture is a square tile of this many pixels per side, 128 × 128.
constexpr int size = 128;

// A small deterministic generator (xorshift32).
struct Random
{
    // Must not start at zero, because zero xorshifts to zero forever.
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Keeps the low 24 bits and divides by 2^24, giving a value in [0, 1).
    double unit() { return (next() & 0xffffff) / double (0x1000000); }
};

// Value noise on a wrapping lattice of `cells` per side, smoothly interpolated.
struct TileNoise
{
    int cells;
    std::vector<double> lattice;

    // Draws cellCount² values from the shared generator, so the order in which noises are built
    // changes every later draw.
    TileNoise (int cellCount, Random& random)
        : cells (cellCount),
          lattice (size_t (cellCount * cellCount))
    {
        for (auto& v : lattice)
            v = random.unit();
    }

    // Maps pixel coordinates onto the lattice and blends the four surrounding corners with
    // smoothstep weights. With 32 cells, x = 5 gives fx = 1.25, x0 = 1 and tx = 0.25, which
    // smooths to 0.15625. Indices wrap modulo cells, so at x = 127 the corner x0 + 1 = 32 reads
    // cell 0, and the right edge meets the left edge.
    double at (double x, double y) const
    {
        const double fx = x * cells / size, fy = y * cells / size;
        const int x0 = int (std::floor (fx)), y0 = int (std::floor (fy));
        const double tx = fx - x0, ty = fy - y0;
        auto v = [this] (int i, int j) { return lattice[size_t (((j % cells + cells) % cells) * cells + ((i % cells + cells) % cells))]; };
        auto smooth = [] (double t) { return t * t * (3.0 - 2.0 * t); };
        const double a = v (x0, y0) + (v (x0 + 1, y0) - v (x0, y0)) * smooth (tx);
        const double b = v (x0, y0 + 1) + (v (x0 + 1, y0 + 1) - v (x0, y0 + 1)) * smooth (tx);
        return a + (b - a) * smooth (ty);
    }
};

struct Rgb
{
    double r, g, b;
};

using Pixels = std::vector<std::array<uint8_t, 4>>;

// Rounds to the nearest integer and saturates to 0..255, so a large shade cannot wrap around.
uint8_t clampByte (double v) { return uint8_t (std::lround (std::fmin (255.0, std::fmax (0.0, v)))); }

// Horizontal streaks: each row has its own brightness, varying slowly along the row.
Pixels brushedAluminium (Rgb base, double depth, uint32_t seed)
{
    // Row values are drawn before the grain lattice; reordering these draws changes the output
    // bytes.
    Random random { seed };
    std::vector<double> rowLevel (size), rowPhase (size);
    for (int y = 0; y < size; ++y)
    {
        rowLevel[size_t (y)] = random.unit() * 2.0 - 1.0;
        rowPhase[size_t (y)] = random.unit() * 6.283185307;
    }
    TileNoise grain (32, random);
    Pixels out (size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The sine makes exactly two cycles across the tile, so it wraps. The streak stays
            // within ±0.85, and together with ±0.5 grain the shade reaches about ±20 at depth 1;
            // blue gets 1.1× the shade.
            const double streak = 0.6 * rowLevel[size_t (y)] + 0.25 * std::sin (rowPhase[size_t (y)] + 6.283185307 * 2.0 * x / size);
            const double fine = grain.at (x, y) - 0.5;
            const double shade = depth * (streak * 18.0 + fine * 10.0);
            out[size_t (y * size + x)] = { clampByte (base.r + shade), clampByte (base.g + shade), clampByte (base.b + shade * 1.1), 255 };
        }
    return out;
}

// Painted metal: broad mottling, fine speckle and a few worn spots.
Pixels paintedMetal (Rgb base, double depth, uint32_t seed)
{
    Random random { seed };
    // Lattices of 4, 16 and 64 cells give features about 32, 8 and 2 pixels wide.
    TileNoise broad (4, random), middle (16, random), fine (64, random);
    Pixels out (size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const double mottle = (broad.at (x, y) - 0.5) * 22.0 + (middle.at (x, y) - 0.5) * 12.0 + (fine.at (x, y) - 0.5) * 8.0;
            // One draw per pixel in row order, darkening roughly one pixel in 97 by 14 × depth.
            const double speck = (random.next() % 97 == 0) ? -14.0 : 0.0;
            const double shade = depth * (mottle + speck);
            out[size_t (y * size + x)] = { clampByte (base.r + shade), clampByte (base.g + shade * 1.05), clampByte (base.b + shade * 0.9), 255 };
        }
    return out;
}

// The reflected CRC-32 that PNG requires for its chunks, computed one bit at a time. The initial
// value and the result are both inverted.
uint32_t crc32 (const uint8_t* data, size_t length, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32 (std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (uint8_t (v >> shift));
}

// Writes the length, which counts only the body, then the type and body, then a CRC over the type
// and body together.
void chunk (std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body)
{
    put32 (png, uint32_t (body.size()));
    std::vector<uint8_t> typed (type, type + 4);
    typed.insert (typed.end(), body.begin(), body.end());
    png.insert (png.end(), typed.begin(), typed.end());
    put32 (png, crc32 (typed.data(), typed.size()));
}

// An RGBA PNG with its image data in stored (uncompressed) deflate blocks.
std::vector<uint8_t> encodePng (const Pixels& pixels)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < size; ++y)
    {
        raw.push_back (0); // no filter
        for (int x = 0; x < size; ++x)
            raw.insert (raw.end(), pixels[size_t (y * size + x)].begin(), pixels[size_t (y * size + x)].end());
    }

    // A zlib stream with no compression. The 128 rows of 1 + 512 bytes make 65664 raw bytes, more
    // than the 65535 a stored block can hold. This gives two blocks: 65535 bytes, then 129 bytes
    // with the final flag set. LEN and NLEN are written little-endian.
    std::vector<uint8_t> z { 0x78, 0x01 };
    for (size_t at = 0; at < raw.size();)
    {
        const size_t n = std::min<size_t> (65535, raw.size() - at);
        z.push_back (at + n == raw.size() ? 1 : 0);
        z.push_back (uint8_t (n & 0xff));
        z.push_back (uint8_t (n >> 8));
        z.push_back (uint8_t (~n & 0xff));
        z.push_back (uint8_t ((~n >> 8) & 0xff));
        z.insert (z.end(), raw.begin() + long (at), raw.begin() + long (at + n));
        at += n;
    }
    // Adler-32 of the uncompressed bytes, appended big-endian as zlib requires.
    uint32_t a = 1, b = 0;
    for (auto byte : raw)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32 (z, (b << 16) | a);

    std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<uint8_t> header;
    put32 (header, size);
    put32 (header, size);
    // Bit depth 8 and colour type 6 (RGBA), with default compression, filter and no interlace.
    header.insert (header.end(), { 8, 6, 0, 0, 0 }); // 8 bits, RGBA
    chunk (png, "IHDR", header);
    chunk (png, "IDAT", z);
    chunk (png, "IEND", {});
    return png;
}

bool write (const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Reports failure if either the write or the close fails.
    return std::fclose (f) == 0 && ok;
}
} // namespace

int main (int argc, char** argv)
{
    if (tollbell::tools::answeredHelpOrVersion (argc, argv, "tollbell_make_textures",
                                                "usage: tollbell_make_textures OUT_DIR\n"
                                                "Writes the four surface textures (PNG) into OUT_DIR, the same bytes every time.\n"))
        return 0;
    // OUT_DIR must already exist, because fopen does not create directories.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tollbell_make_textures OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // All four tiles are generated before any file is written. Each tile has its own seed, so a
    // well tile is not just a darker copy of its surface.
    const struct
    {
        const char* name;
        Pixels pixels;
    } textures[] = {
        { "metal-airport.png", brushedAluminium ({ 150, 158, 166 }, 1.0, 0x5EEDA1u) },
        { "metal-well-airport.png", brushedAluminium ({ 58, 66, 76 }, 0.7, 0x5EEDA2u) },
        { "metal-military.png", paintedMetal ({ 84, 96, 70 }, 1.0, 0x5EEDB1u) },
        { "metal-well-military.png", paintedMetal ({ 46, 54, 40 }, 0.8, 0x5EEDB2u) },
    };
    // Writing stops at the first failure; files already written stay in place.
    for (const auto& t : textures)
        if (! write (dir + "/" + t.name, encodePng (t.pixels)))
        {
            std::fprintf (stderr, "tollbell_make_textures: cannot write %s/%s\n", dir.c_str(), t.name);
            return 1;
        }
    return 0;
}
