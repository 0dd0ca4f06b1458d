#include "locale/UiStrings.h"

#include "locale/UiLocale.h"
#include "support/Utf8.h"

namespace tollbell::UiStrings
{
namespace
{
juce::String withArgument (const char* english, const char* chinese, const juce::String& argument)
{
    return UiLocale::pick (english, chinese) + argument;
}
} // namespace

juce::String barCue (int bar)
{
    if (UiLocale::isEnglish())
        return "Bar " + juce::String (bar);
    return utf8 ("第 ") + juce::String (bar) + utf8 (" 小节");
}

juce::String errorSpeechManifestNotFound (const juce::String& what) { return withArgument ("Speech manifest not found: ", "找不到语音资源: ", what); }

juce::String errorSpeechPackNotInReleaseBundle (const juce::String& packId)
{
    if (UiLocale::isEnglish())
        return "Release speech.pak does not include \"" + packId + "\"; please rebuild speech.pak.";
    return utf8 ("发行版 speech.pak 未包含「") + packId + utf8 ("」；请重新打包 speech.pak。");
}

juce::String errorSpeechFileMissing (const juce::String& what) { return withArgument ("Missing speech file: ", "缺少语音文件: ", what); }

juce::String errorSpeechAtomMissing (const juce::String& what) { return withArgument ("Missing speech asset: ", "缺少语音资源: ", what); }

juce::String errorSpeechFileUnreadable (const juce::String& what) { return withArgument ("Cannot read: ", "无法读取: ", what); }

juce::String errorCueSynthesisFailed (const juce::String& what)
{
    return withArgument ("Cannot synthesize cue speech: ", "无法合成报号语音：", what);
}

juce::String errorSpeechPakNotFound (const juce::String& what) { return withArgument ("Speech pack not found: ", "找不到语音资源包：", what); }

juce::String errorSpeechPakDecodeFailed (const juce::String& what) { return withArgument ("Speech pack decode failed: ", "语音包解码失败：", what); }

juce::String errorSpeechPakMissingData (const juce::String& what)
{
    return withArgument ("Speech pack missing manifest or audio data: ", "语音包缺少清单或音频数据：", what);
}

juce::String releaseBuildStampSuffix() { return juce::String (" (Build ") + TOLLBELL_BUILD_NUMBER + ")"; }

bool containsEither (const juce::String& text, const juce::String& english, const juce::String& chinese)
{
    if (english.isEmpty())
        return true;
    return text.contains (english) || text.containsIgnoreCase (chinese);
}

std::optional<juce::String> extractQuotedPackId (const juce::String& text)
{
    auto between = [&text] (const juce::String& open, const juce::String& close) -> std::optional<juce::String>
    {
        const int start = text.indexOf (open);
        if (start < 0)
            return std::nullopt;
        const int contentStart = start + open.length();
        const int end = text.indexOf (contentStart, close);
        if (end < 0)
            return std::nullopt;
        return text.substring (contentStart, end);
    };

    if (auto quoted = between ("\"", "\""))
        return quoted;
    return between (utf8 ("「"), utf8 ("」"));
}

std::optional<juce::String> stripEitherPrefix (const juce::String& text, const juce::String& english, const juce::String& chinese)
{
    if (text.startsWith (english))
        return text.substring (english.length());
    if (text.startsWithIgnoreCase (chinese))
        return text.substring (chinese.length());
    return std::nullopt;
}

} // namespace tollbell::UiStrings
