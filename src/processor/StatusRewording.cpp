/*
 * Restates a workflow status message in the current UI language, whether it was first written in
 * English or in Chinese. rewordStatusMessage switches on the workflow state. Most states map to a
 * fixed message, while Recorded and Error messages are recognised by fragments they contain. Error
 * messages are tried in order: first against whole-phrase fragments, then against the quoted
 * pack-id case, then against known prefixes whose remainder goes to a builder that rebuilds the
 * message around it. Anything unmatched is returned unchanged.
 */
#include "processor/StatusRewording.h"

#include "locale/UiLocale.h"
#include "locale/UiStrings.h"
#include "processor/PluginProcessor.h"

namespace tollbell
{

namespace
{
using UiStrings::containsEither;
using UiStrings::stripEitherPrefix;

// Shorthand so each pair below reads English then Chinese; the locale decides which of the two is
// returned.
juce::String pick (const char* english, const char* chinese) { return UiLocale::pick (english, chinese); }

juce::String rewordRecorded (const juce::String& m)
{
    // Case-insensitive fragment test. The Chinese fragments are UTF-8 source literals, so each is
    // wrapped in CharPointer_UTF8 rather than read in the platform's narrow encoding.
    auto has = [&m] (std::initializer_list<const char*> fragments)
    {
        for (const auto* f : fragments)
            if (m.containsIgnoreCase (juce::String (juce::CharPointer_UTF8 (f))))
                return true;
        return false;
    };
    // Order matters: a message mentioning both a settings phrase and MIDI counts as settings
    // changed, because this test runs first.
    if (has ({ "Generate Speech", "Generate Cues", "Settings updated", "生成语音", "生成报号", "设置已更新" }))
        return WorkflowMessages::settingsChanged();
    if (has ({ "MIDI", "导入" }))
        return WorkflowMessages::importedFromMidi();
    if (has ({ "Loaded", "加载" }))
        return WorkflowMessages::loadedFromProject();
    // A Recorded message with no recognised fragment, including an empty one, falls back to asking
    // for cue generation.
    return pick ("Click \"Generate Cues\"", "请点击「生成报号」");
}

juce::String rewordError (const juce::String& m)
{
    // An empty error message stays empty instead of being matched against the tables below.
    if (m.isEmpty())
        return m;

    // Each row holds one recognisable phrase and its replacement. The match fields put Chinese
    // first and English second, and the replacement fields the reverse, so new rows must keep that
    // column order.
    struct Fixed
    {
        const char* chinese;
        const char* english;
        const char* newEnglish;
        const char* newChinese;
    };
    // The first row whose English or Chinese fragment appears wins, so more specific fragments
    // must stay above broader ones. For example, "Speech generation failed" is listed before the
    // wider "generation failed".
    static const Fixed fixed[] = {
        { "无效的时间轴", "Invalid timeline", "Invalid timeline length or sample rate", "无效的时间轴长度或采样率" },
        { "与录制时不同", "differs from recording", "Sample rate differs from recording — please re-record", "采样率与录制时不同，请重新录制" },
        { "录制失败", "Recording failed", "Recording failed — please play again", "录制失败，请重新播放" },
        { "语音生成失败", "Speech generation failed", "Speech generation failed", "语音生成失败" },
        { "语音生成", "generation failed", "Speech generation failed", "语音生成失败" },
        { "清单格式无效", "manifest format is invalid", "Speech manifest format is invalid", "语音清单格式无效" },
        { "清单为空", "manifest is empty", "Speech manifest is empty", "语音清单为空" },
        { "未包含任何音频", "contains no audio entries", "Speech manifest contains no audio entries", "语音清单未包含任何音频条目" },
        { "资源库尚未就绪", "library is not ready", "Speech library is not ready", "语音资源库尚未就绪" },
        { "资源库未加载", "library not loaded", "Speech library not loaded", "语音资源库未加载" },
        { "无法创建输出文件", "Cannot create output file", "Cannot create output file", "无法创建输出文件" },
        { "无法创建音频写入", "Cannot create audio writer", "Cannot create audio writer", "无法创建音频写入器" },
        { "无法读取语音资源包", "Cannot read speech pack", "Cannot read speech pack.", "无法读取语音资源包。" },
        { "文件损坏", "corrupt or version incompatible", "Speech pack file is corrupt or version incompatible.", "语音资源包文件损坏或版本不兼容。" },
    };
    for (const auto& f : fixed)
        if (containsEither (m, f.english, juce::String (juce::CharPointer_UTF8 (f.chinese))))
            return pick (f.newEnglish, f.newChinese);

    // A pack missing from the release bundle is reworded only when its quoted pack id can be
    // extracted. Otherwise the message falls through to the prefix table and, failing that, is
    // returned as it is.
    if (containsEither (m, "Release speech.pak does not include", juce::String (juce::CharPointer_UTF8 ("发行版 speech.pak"))))
        if (const auto id = UiStrings::extractQuotedPackId (m))
            return UiStrings::errorSpeechPackNotInReleaseBundle (*id);

    using Builder = juce::String (*) (const juce::String&);
    struct Prefixed
    {
        const char* english;
        const char* chinese;
        Builder build;
    };
    // Each prefix is stripped and the rest of the message is passed to its builder. Prefixes
    // include their separator exactly as written: ASCII ": " for English, and either ": " or a
    // full-width colon for Chinese. A message with any other separator does not match.
    static const Prefixed prefixed[] = {
        { "Speech manifest not found: ", "找不到语音资源: ", UiStrings::errorSpeechManifestNotFound },
        { "Missing speech file: ", "缺少语音文件: ", UiStrings::errorSpeechFileMissing },
        { "Missing speech asset: ", "缺少语音资源: ", UiStrings::errorSpeechAtomMissing },
        { "Cannot read: ", "无法读取: ", UiStrings::errorSpeechFileUnreadable },
        { "Cannot synthesize cue speech: ", "无法合成报号语音：", UiStrings::errorCueSynthesisFailed },
        { "Speech pack not found: ", "找不到语音资源包：", UiStrings::errorSpeechPakNotFound },
        { "Speech pack decode failed: ", "语音包解码失败：", UiStrings::errorSpeechPakDecodeFailed },
        { "Speech pack missing manifest or audio data: ", "语音包缺少清单或音频数据：", UiStrings::errorSpeechPakMissingData },
        { "Unsupported host sample rate: ", "宿主采样率不受支持：", WorkflowMessages::unsupportedHostRate },
    };
    for (const auto& p : prefixed)
        if (const auto rest = stripEitherPrefix (m, p.english, juce::String (juce::CharPointer_UTF8 (p.chinese))))
            return p.build (*rest);
    // Unmatched errors are shown verbatim.
    return m;
}
} // namespace

juce::String rewordStatusMessage (WorkflowState state, const juce::String& message)
{
    // Only Recorded, Ready and Error consult the message; every other listed state shows its fixed
    // wording.
    switch (state)
    {
    case WorkflowState::Idle: return WorkflowMessages::exportHint();
    case WorkflowState::RecordingArmed:
        return pick ("Play from start to finish, or play only the changed sections", "请从头到尾播放，或仅播放有修改的段落");
    case WorkflowState::RecordingActive: return WorkflowMessages::recording();
    case WorkflowState::Recorded: return rewordRecorded (message);
    case WorkflowState::Generating: return WorkflowMessages::generating();
    case WorkflowState::Ready:
        // A Ready message that mentions the count-in in either language selects the
        // done-without-count-in wording.
        return containsEither (message, "count-in", juce::String (juce::CharPointer_UTF8 ("预备拍"))) ? WorkflowMessages::doneWithoutCountIn()
                                                                                                      : WorkflowMessages::done();
    case WorkflowState::Error: return rewordError (message);
    }
    // Reached only for a value outside the listed enumerators; the message then passes through.
    return message;
}

} // namespace tollbell
