#include "support/BoundedJson.h"

#include "support/OutsideText.h"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif
#include <limits>
#include <string>
#include <vector>

namespace tollbell
{

namespace
{
// Strict JSON only, read without recursion; input that is not UTF-8 is refused. Numbers
// come as their text (RapidJSON checks their form) and are read by the C library, to the
// last bit: RapidJSON 1.1.0's own full-precision reading has undefined behaviour on some
// spellings of zero.
constexpr unsigned parseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;

// Builds the juce::var as the parser reports what it read: one frame per open array or
// object, so no level costs a call of its own.
class VarBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VarBuilder>
{
public:
    VarBuilder (const JsonBounds& b, const JsonStringTaker& t)
        : bounds (b),
          taker (t)
    {
    }

    juce::var takeResult() { return std::move (root); }

    bool Null() { return add ({}); }
    bool Bool (bool b) { return add (b); }
    // A number as written: whole numbers within int64 become int or int64, everything else
    // a double; a number beyond a double's range is refused.
    bool RawNumber (const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view number (text, length);
        if (number.find_first_of (".eE") == std::string_view::npos)
        {
            int64_t whole = 0;
            const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), whole);
            if (error == std::errc() && end == number.data() + number.size())
                return whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max() ? add (static_cast<int> (whole))
                                                                                                            : add (static_cast<juce::int64> (whole));
        }
        // Read as the "C" locale reads it, whatever locale the host has set.
        double value = 0.0;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size())
            return false;
#else
        static const auto cLocale = newlocale (LC_NUMERIC_MASK, "C", nullptr);
        value = strtod_l (std::string (number).c_str(), nullptr, cLocale);
#endif
        if (! std::isfinite (value))
            return false;
        return add (value);
    }

    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        if (length > bounds.maxStringBytes)
            return false;
        if (taker && ! frames.empty() && frames.back().isObject())
        {
            const auto objectName = frames.size() > 1 ? std::string_view (frames[frames.size() - 2].memberName) : std::string_view();
            if (taker (objectName, frames.back().memberName, { text, length }))
                return countValue();
        }
        return add (textFromOutside (text, length));
    }

    bool StartObject() { return open (juce::var (new juce::DynamicObject())); }
    bool StartArray() { return open (juce::var (juce::Array<juce::var>())); }
    bool EndObject (rapidjson::SizeType) { return close(); }
    bool EndArray (rapidjson::SizeType) { return close(); }

    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        auto& frame = frames.back();
        if (length > bounds.maxStringBytes || ++frame.members > bounds.maxObjectMembers)
            return false;
        frame.memberName.assign (text, length);
        const auto name = textFromOutside (text, length);
        frame.name = name.isEmpty() ? juce::Identifier() : juce::Identifier (name);
        return true;
    }

private:
    struct Frame
    {
        juce::var container;
        std::string memberName; // the member being read, as it was written
        juce::Identifier name;  // the same as a property name; null when empty
        size_t members = 0;

        bool isObject() const { return container.getDynamicObject() != nullptr; }
    };

    bool countValue() { return ++values <= bounds.maxValues; }

    bool add (juce::var value)
    {
        if (! countValue())
            return false;
        if (frames.empty())
        {
            root = std::move (value);
            return true;
        }
        auto& frame = frames.back();
        if (auto* array = frame.container.getArray())
            array->add (std::move (value));
        else if (! frame.name.isNull())
            frame.container.getDynamicObject()->setProperty (frame.name, std::move (value));
        return true;
    }

    bool open (juce::var container)
    {
        if (frames.size() >= static_cast<size_t> (std::max (0, bounds.maxDepth)))
            return false;
        frames.push_back ({ std::move (container), {}, {}, 0 });
        return true;
    }

    bool close()
    {
        auto container = std::move (frames.back().container);
        frames.pop_back();
        return add (std::move (container));
    }

    const JsonBounds& bounds;
    const JsonStringTaker& taker;
    std::vector<Frame> frames;
    juce::var root;
    size_t values = 0;
};

// A juce::InputStream as the parser's character stream, read a block at a time; it ends
// (as a zero byte would) once more than `limit` bytes have been read, so the parse fails
// there instead of reading on.
class StreamOfJuceInput
{
public:
    using Ch = char;

    StreamOfJuceInput (juce::InputStream& s, size_t maxBytes)
        : input (s),
          limit (maxBytes)
    {
        refill();
    }

    Ch Peek() const { return position < available ? buffer[position] : '\0'; }
    Ch Take()
    {
        const auto c = Peek();
        if (position < available && ++position == available)
            refill();
        return c;
    }
    size_t Tell() const { return consumed + position; }

    // Writing is only for in-place parsing, which is never asked for.
    Ch* PutBegin() { return nullptr; }
    void Put (Ch) {}
    void Flush() {}
    size_t PutEnd (Ch*) { return 0; }

    bool exceededLimit() const { return overLimit; }

private:
    void refill()
    {
        consumed += available;
        position = 0;
        available = 0;
        if (consumed > limit)
            return;
        const int got = input.read (buffer, static_cast<int> (sizeof (buffer)));
        available = got > 0 ? static_cast<size_t> (got) : 0;
        if (consumed + available > limit)
        {
            overLimit = true;
            available = limit - consumed;
        }
    }

    juce::InputStream& input;
    size_t limit;
    char buffer[1 << 16];
    size_t available = 0, position = 0, consumed = 0;
    bool overLimit = false;
};

template <typename Stream>
juce::var parseWith (Stream& stream, const JsonBounds& bounds, const JsonStringTaker& taker)
{
    VarBuilder builder (bounds, taker);
    rapidjson::Reader reader;
    if (reader.Parse<parseFlags> (stream, builder).IsError())
        return {};
    return builder.takeResult();
}
} // namespace

juce::var parseBoundedJson (const void* bytes, size_t size, JsonBounds bounds)
{
    if (bytes == nullptr || size == 0 || size > bounds.maxBytes)
        return {};

    const auto checked = checkedUtf8 (bytes, size);
    rapidjson::MemoryStream stream (checked.data(), checked.size());
    return parseWith (stream, bounds, {});
}

juce::var parseBoundedJson (const juce::MemoryBlock& bytes, JsonBounds bounds) { return parseBoundedJson (bytes.getData(), bytes.getSize(), bounds); }

juce::var parseBoundedJson (juce::InputStream& text, JsonBounds bounds, const JsonStringTaker& taker)
{
    auto stream = std::make_unique<StreamOfJuceInput> (text, bounds.maxBytes);
    auto parsed = parseWith (*stream, bounds, taker);
    return stream->exceededLimit() ? juce::var() : parsed;
}

juce::var readBoundedJsonFile (const juce::File& file, JsonBounds bounds)
{
    const auto bytes = readOutsideFile (file, bounds.maxBytes);
    return bytes ? parseBoundedJson (*bytes, bounds) : juce::var();
}

} // namespace tollbell
