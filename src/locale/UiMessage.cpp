/*
 * Turns a UiMessage into text in the language asked for. Most kinds look up their English and
 * Chinese pair in a fixed table and append the first argument. A few kinds build their text around
 * one or more arguments in a switch, and doneWithoutCountIn joins two table texts.
 */
#include "locale/UiMessage.h"

#include "locale/UiLocale.h"
#include "support/Utf8.h"

namespace tollbell
{

namespace
{
// The texts whose argument, if any, follows them.
struct Fixed
{
    UiMessage::Kind kind;
    const char* english;
    const char* chinese;
};

// Each entry pairs one kind with its two texts, and texts for kinds that take an argument end with
// a separator so the argument can be appended directly. Kinds absent here (none, verbatim,
// doneWithoutCountIn, speechPackNotInRelease, unsupportedHostRate) are handled in textIn's switch.
constexpr Fixed fixedTexts[] = {
    { UiMessage::Kind::exportHint, "Export the required MIDI file from your DAW's export menu", "请从 DAW 的导出菜单导出需要的 MIDI 文件" },
    { UiMessage::Kind::armedHint, "Play from start to finish, or play only the changed sections", "请从头到尾播放，或仅播放有修改的段落" },
    { UiMessage::Kind::clickGenerate, "Click \"Generate Cues\"", "请点击「生成报号」" },
    { UiMessage::Kind::generating, "Generating speech…", "正在生成语音…" },
    { UiMessage::Kind::done, "Generation complete — press play", "生成完成，请播放" },
    { UiMessage::Kind::noCountIn, "No count-in: there is no bar before the first counted bar", "无预备拍：首个计数小节之前没有小节" },
    { UiMessage::Kind::generationFailed, "Speech generation failed", "语音生成失败" },
    { UiMessage::Kind::rateMismatch, "Sample rate differs from recording — please re-record", "采样率与录制时不同，请重新录制" },
    { UiMessage::Kind::settingsChanged, "Settings updated — click \"Generate Cues\" to regenerate", "设置已更新，请点击「生成报号」重新生成" },
    { UiMessage::Kind::loadedFromProject, "Loaded recording data from project", "已从工程加载录制数据" },
    { UiMessage::Kind::recording, "Recording", "正在录制" },
    { UiMessage::Kind::recordingFailed, "Recording failed — please play again", "录制失败，请重新播放" },
    { UiMessage::Kind::importedFromMidi, "Timeline imported from MIDI", "已从 MIDI 导入时间轴" },
    { UiMessage::Kind::invalidTimeline, "Invalid timeline length or sample rate", "无效的时间轴长度或采样率" },
    { UiMessage::Kind::projectTooLong, "Project is too long to render (2^31 samples or more)", "工程过长，无法渲染（超过 2^31 个采样）" },
    { UiMessage::Kind::libraryNotReady, "Speech library is not ready", "语音资源库尚未就绪" },
    { UiMessage::Kind::libraryNotLoaded, "Speech library not loaded", "语音资源库未加载" },
    { UiMessage::Kind::cannotCreateOutput, "Cannot create output file", "无法创建输出文件" },
    { UiMessage::Kind::cannotCreateWriter, "Cannot create audio writer", "无法创建音频写入器" },
    { UiMessage::Kind::outputNotAFile, "The output is not a file (a device, a pipe or a socket)", "输出位置不是普通文件（是设备、管道或套接字）" },
    { UiMessage::Kind::manifestInvalid, "Speech manifest format is invalid", "语音清单格式无效" },
    { UiMessage::Kind::manifestEmpty, "Speech manifest is empty", "语音清单为空" },
    { UiMessage::Kind::manifestHasNoAudio, "Speech manifest contains no audio entries", "语音清单未包含任何音频条目" },
    { UiMessage::Kind::speechPackUnreadable, "Cannot read speech pack.", "无法读取语音资源包。" },
    { UiMessage::Kind::speechPackCorrupt, "Speech pack file is corrupt or version incompatible.", "语音资源包文件损坏或版本不兼容。" },
    { UiMessage::Kind::speechManifestNotFound, "Speech manifest not found: ", "找不到语音资源: " },
    { UiMessage::Kind::speechFileMissing, "Missing speech file: ", "缺少语音文件: " },
    { UiMessage::Kind::speechAtomMissing, "Missing speech asset: ", "缺少语音资源: " },
    { UiMessage::Kind::speechFileUnreadable, "Cannot read: ", "无法读取: " },
    { UiMessage::Kind::cueSynthesisFailed, "Cannot synthesize cue speech: ", "无法合成报号语音：" },
    { UiMessage::Kind::speechPakNotFound, "Speech pack not found: ", "找不到语音资源包：" },
    { UiMessage::Kind::speechPakDecodeFailed, "Speech pack decode failed: ", "语音包解码失败：" },
    { UiMessage::Kind::speechPakMissingData, "Speech pack missing manifest or audio data: ", "语音包缺少清单或音频数据：" },
};

// A linear search over the table; a kind with no entry gives an empty text, so textIn's default
// branch would then return only the argument.
juce::String fixedText (UiMessage::Kind kind, bool english)
{
    for (const auto& f : fixedTexts)
        if (f.kind == kind)
            return utf8 (english ? f.english : f.chinese);
    return {};
}
} // namespace

juce::String UiMessage::text() const { return textIn (UiLocale::isEnglish()); }

juce::String UiMessage::textIn (bool english) const
{
    switch (kind)
    {
    case Kind::none: return {};
    case Kind::verbatim: return argument();
    // In English this gives "Generation complete — press play · No count-in: ...". The middle dot
    // goes through utf8 like the table texts.
    case Kind::doneWithoutCountIn: return fixedText (Kind::done, english) + utf8 (" · ") + fixedText (Kind::noCountIn, english);
    // The pack id sits inside the sentence, in quotes, so this kind cannot use the table's
    // append-at-the-end form.
    case Kind::speechPackNotInRelease:
        if (english)
            return "Release speech.pak does not include \"" + argument() + "\"; please rebuild speech.pak.";
        return utf8 ("发行版 speech.pak 未包含「") + argument() + utf8 ("」；请重新打包 speech.pak。");
    // Takes three arguments: the host rate, then the lowest and the highest supported rate. A
    // missing one reads as empty, because argument returns empty past the end.
    case Kind::unsupportedHostRate:
        if (english)
            return "Unsupported host sample rate: " + argument (0) + " Hz (Tollbell works at " + argument (1) + " to " + argument (2) + " Hz)";
        return utf8 ("宿主采样率不受支持：") + argument (0) + utf8 (" Hz（支持 ") + argument (1) + utf8 (" 至 ") + argument (2) + utf8 (" Hz）");
    // Kinds without arguments append an empty argument(0), so Kind::generating gives just its
    // table text.
    default: return fixedText (kind, english) + argument();
    }
}

} // namespace tollbell
