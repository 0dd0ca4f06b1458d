/*
 * Reads OpenType and TrueType bytes, whether one font or a collection, through Bytes, whose every
 * read is checked against the buffer and gives 0 when out of range. faceOffsets finds where each
 * face's offset table starts, tablesOf reads that face's table records, and familiesOf reads the
 * family names from the face's name table. faceFamilies and findFace expose those names per face.
 * standaloneFace uses the same offsets and records to copy one face of a collection into a font of
 * its own. A single bad face or table makes the whole result empty rather than partial.
 */
#include "style/FontFile.h"

namespace tollbell::FontFile
{

namespace
{
// An offset table is 12 bytes (its version tag, then the table count at byte 4); each table record
// that follows it is 16 bytes.
constexpr size_t offsetTableBytes = 12, tableRecordBytes = 16;
// A collection claiming more faces than this is rejected as no font.
constexpr int maxFaces = 256;

struct Bytes
{
    const uint8_t* data;
    size_t size;

    // Compares the length with the room left after the offset instead of adding the two, so a huge
    // offset cannot wrap around; e.g. size 12, offset 10, length 4: 4 <= 2 fails.
    bool has (size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    // Big-endian, as font files store numbers: bytes 0x12 0x34 read as 0x1234. A read past the end
    // gives 0, so a truncated count or offset looks like zero and the callers reject it.
    uint32_t u16 (size_t at) const { return has (at, 2) ? (uint32_t { data[at] } << 8) | data[at + 1] : 0; }
    uint32_t u32 (size_t at) const { return has (at, 4) ? (u16 (at) << 16) | u16 (at + 2) : 0; }
    uint32_t tag (size_t at) const { return u32 (at); }
};

// Packs four characters the way u32 reads them, so a tag compares directly with tag().
constexpr uint32_t tagOf (const char (&t)[5])
{
    return (uint32_t (uint8_t (t[0])) << 24) | (uint32_t (uint8_t (t[1])) << 16) | (uint32_t (uint8_t (t[2])) << 8) | uint8_t (t[3]);
}

// The three sfnt version values a face's offset table may start with; anything else is not a face.
bool isSfntVersion (uint32_t v) { return v == 0x00010000 || v == tagOf ("OTTO") || v == tagOf ("true"); }

struct TableRecord
{
    uint32_t tag, checksum, offset, length;
};

// The table records of the face at `at`, each inside the bytes; nothing otherwise.
std::vector<TableRecord> tablesOf (const Bytes& b, size_t at)
{
    // The table count sits 4 bytes into the offset table. The whole record array is checked at
    // once before any record is read.
    const auto count = b.u16 (at + 4);
    if (count == 0 || ! b.has (at + offsetTableBytes, size_t { count } * tableRecordBytes))
        return {};
    std::vector<TableRecord> tables;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto r = at + offsetTableBytes + size_t { i } * tableRecordBytes;
        const TableRecord record { b.tag (r), b.u32 (r + 4), b.u32 (r + 8), b.u32 (r + 12) };
        // One table outside the bytes discards the face's whole list, so callers never hold a
        // record they cannot read.
        if (! b.has (record.offset, record.length))
            return {};
        tables.push_back (record);
    }
    return tables;
}

// Where each face's offset table starts; nothing when the bytes are no font (a face whose
// tables lie outside the bytes makes them none).
std::vector<size_t> faceOffsets (const Bytes& b)
{
    // A single font starts with its sfnt version at byte 0; a collection starts with its own tag
    // instead.
    const auto first = b.tag (0);
    if (isSfntVersion (first) && b.has (0, offsetTableBytes))
        return tablesOf (b, 0).empty() ? std::vector<size_t>() : std::vector<size_t> { 0 };
    if (first != tagOf ("ttcf"))
        return {};
    // A collection's face count is at byte 8 and its 4-byte face offsets start at byte 12. A count
    // of 0 or above maxFaces gives no faces.
    const auto count = b.u32 (8);
    if (count == 0 || count > maxFaces || ! b.has (12, size_t { count } * 4))
        return {};
    std::vector<size_t> offsets;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t at = b.u32 (12 + size_t { i } * 4);
        // Each face must start with an sfnt version and have readable tables, or the file as a
        // whole counts as no font.
        if (! b.has (at, offsetTableBytes) || ! isSfntVersion (b.tag (at)) || tablesOf (b, at).empty())
            return {};
        offsets.push_back (at);
    }
    return offsets;
}

juce::String nameText (const Bytes& b, size_t at, size_t length, uint32_t platform)
{
    juce::String text;
    // A trailing odd byte is dropped by `i + 1 < length`. Surrogate units are skipped, so
    // characters outside the basic plane are lost instead of being joined.
    if (platform == 0 || platform == 3) // UTF-16, big-endian
    {
        for (size_t i = 0; i + 1 < length; i += 2)
        {
            const auto unit = b.u16 (at + i);
            if (unit >= 0xd800 && unit <= 0xdfff)
                continue; // families are named in the basic plane
            text += juce::String::charToString (static_cast<juce::juce_wchar> (unit));
        }
    }
    else if (platform == 1) // Mac Roman: its ASCII part
    {
        // Only printable ASCII is kept. Other platforms give an empty string, which familiesOf
        // removes.
        for (size_t i = 0; i < length; ++i)
            if (const auto c = b.data[at + i]; c >= 0x20 && c < 0x7f)
                text += juce::String::charToString (static_cast<juce::juce_wchar> (c));
    }
    return text;
}

juce::StringArray familiesOf (const Bytes& b, size_t at)
{
    juce::StringArray families;
    for (const auto& table : tablesOf (b, at))
    {
        if (table.tag != tagOf ("name"))
            continue;
        // Offsets in the name table are relative to the table itself, so its reads go through a
        // second Bytes limited to the table's length. tablesOf has already checked that this range
        // lies inside the file.
        const size_t base = table.offset;
        const Bytes name { b.data + base, table.length };
        // Name table header: the record count at byte 2 and the string storage offset at byte 4.
        // The records are 12 bytes each, starting at byte 6.
        const auto count = name.u16 (2);
        const size_t storage = name.u16 (4);
        for (uint32_t i = 0; i < count; ++i)
        {
            const size_t r = 6 + size_t { i } * 12;
            // A count claiming more records than the table holds stops at the last whole record.
            if (! name.has (r, 12))
                break;
            const auto platform = name.u16 (r), nameId = name.u16 (r + 6), length = name.u16 (r + 8), offset = name.u16 (r + 10);
            if ((nameId != 1 && nameId != 16) || ! name.has (storage + offset, length))
                continue;
            // Each string lives at storage + its own offset. The same name stored for several
            // platforms is kept once.
            families.addIfNotAlreadyThere (nameText (name, storage + offset, length, platform));
        }
    }
    families.removeEmptyStrings();
    return families;
}
} // namespace

std::vector<juce::StringArray> faceFamilies (const void* data, size_t size)
{
    // A null pointer counts as zero bytes, so it gives no faces instead of a read.
    const Bytes b { static_cast<const uint8_t*> (data), data == nullptr ? 0 : size };
    std::vector<juce::StringArray> faces;
    for (const auto at : faceOffsets (b))
        faces.push_back (familiesOf (b, at));
    return faces;
}

// The index is the face's position in the file's face order, the same index standaloneFace takes.
// When several faces carry the name, the first wins.
int findFace (const void* data, size_t size, const juce::String& family)
{
    const auto faces = faceFamilies (data, size);
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].contains (family, true))
            return static_cast<int> (i);
    return -1;
}

juce::MemoryBlock standaloneFace (const void* data, size_t size, int index)
{
    const Bytes b { static_cast<const uint8_t*> (data), data == nullptr ? 0 : size };
    const auto offsets = faceOffsets (b);
    if (index < 0 || static_cast<size_t> (index) >= offsets.size())
        return {};
    const auto at = offsets[static_cast<size_t> (index)];
    // A collection's faces can never start at byte 0, because the collection tag there is not an
    // sfnt version. So offset 0 means a single font, which is already standalone and is returned
    // whole.
    if (at == 0)
        return { data, size };

    const auto tables = tablesOf (b, at);
    if (tables.empty())
        return {};

    // The face's offset table and records as they are, then each table, four-byte aligned,
    // with its record pointing at its new place.
    juce::MemoryOutputStream out;
    out.write (b.data + at, offsetTableBytes);
    // The first table goes right after the offset table and the records; e.g. 10 tables: 12 + 160
    // = 172. Each following table starts on a multiple of 4: a 13-byte table takes 16.
    size_t next = offsetTableBytes + tables.size() * tableRecordBytes;
    std::vector<size_t> placed;
    for (const auto& t : tables)
    {
        placed.push_back (next);
        next += (size_t { t.length } + 3) & ~size_t { 3 };
    }
    for (size_t i = 0; i < tables.size(); ++i)
    {
        // Tag, checksum and length are copied as they are; only the offset changes, to the table's
        // place in the new block.
        out.writeIntBigEndian (static_cast<int> (tables[i].tag));
        out.writeIntBigEndian (static_cast<int> (tables[i].checksum));
        out.writeIntBigEndian (static_cast<int> (placed[i]));
        out.writeIntBigEndian (static_cast<int> (tables[i].length));
    }
    for (const auto& t : tables)
    {
        out.write (b.data + t.offset, t.length);
        const char padding[3] = {};
        // Pads each table to its aligned size so the next table lands exactly at its placed
        // offset; e.g. a length of 13 gets 3 zero bytes.
        out.write (padding, ((size_t { t.length } + 3) & ~size_t { 3 }) - t.length);
    }
    return out.getMemoryBlock();
}

} // namespace tollbell::FontFile
