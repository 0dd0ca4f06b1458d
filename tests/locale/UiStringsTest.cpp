/*
 * Checks the localized text builders and every UiMessage kind in English and Chinese. Each
 * test::ScopedUiLanguage sets the language preference for one block. A UiMessage is a kind plus an
 * optional argument, and its text is produced when it is read. So a message made under English
 * must read in Chinese after a switch. textIn gives either language directly, whatever the current
 * one is. The final loop fails for any kind from 0 to lastKind that has no row.
 */
#include "locale/UiStrings.h"
#include "processor/WorkflowMessages.h"
#include "support/UserPreferences.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

#include <set>

using namespace tollbell;
using test::EnglishUi;
using test::u;

TEST (UiStrings, BuildersInBothLanguages)
{
    struct Case
    {
        // Captureless lambdas in the table convert to this plain function pointer, so each builder
        // runs again under each language.
        juce::String (*build)();
        const char* english;
        const char* chinese;
    };
    // barCue keeps a negative bar number as it is: -3 gives "Bar -3". The build-stamp suffix reads
    // the same in both languages.
    const Case cases[] = {
        { [] { return UiStrings::barCue (12); }, "Bar 12", "第 12 小节" },
        { [] { return UiStrings::barCue (-3); }, "Bar -3", "第 -3 小节" },
        { [] { return UiStrings::releaseBuildStampSuffix(); }, " (Build 45)", " (Build 45)" },
    };

    for (const auto& c : cases)
    {
        {
            test::ScopedUiLanguage english (UiLanguagePreference::English);
            EXPECT_EQ (c.build(), juce::String (c.english));
        }
        {
            test::ScopedUiLanguage chinese (UiLanguagePreference::Chinese);
            EXPECT_EQ (c.build(), u (c.chinese));
        }
    }
}

// Every status and error message, in both languages, made before a language switch and
// read after it: the value says the same thing in the language of the moment it is shown.
TEST (UiMessage, EveryKindReadsInTheLanguageItIsShownIn)
{
    using K = UiMessage::Kind;
    struct Case
    {
        // Rows written as { kind, "text" } build a message whose argument is spliced into both
        // translations, as "m.json" is.
        UiMessage message;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        { {}, "", "" },
        { UiMessage::verbatim ("as it is"), "as it is", "as it is" },
        { K::exportHint, "Export the required MIDI file from your DAW's export menu", "请从 DAW 的导出菜单导出需要的 MIDI 文件" },
        { K::armedHint, "Play from start to finish, or play only the changed sections", "请从头到尾播放，或仅播放有修改的段落" },
        { K::clickGenerate, "Click \"Generate Cues\"", "请点击「生成报号」" },
        { K::generating, "Generating speech…", "正在生成语音…" },
        { K::done, "Generation complete — press play", "生成完成，请播放" },
        { K::doneWithoutCountIn, "Generation complete — press play · No count-in: there is no bar before the first counted bar",
          "生成完成，请播放 · 无预备拍：首个计数小节之前没有小节" },
        { K::noCountIn, "No count-in: there is no bar before the first counted bar", "无预备拍：首个计数小节之前没有小节" },
        { K::generationFailed, "Speech generation failed", "语音生成失败" },
        { K::rateMismatch, "Sample rate differs from recording — please re-record", "采样率与录制时不同，请重新录制" },
        { K::settingsChanged, "Settings updated — click \"Generate Cues\" to regenerate", "设置已更新，请点击「生成报号」重新生成" },
        { K::loadedFromProject, "Loaded recording data from project", "已从工程加载录制数据" },
        { K::recording, "Recording", "正在录制" },
        { K::recordingFailed, "Recording failed — please play again", "录制失败，请重新播放" },
        { K::importedFromMidi, "Timeline imported from MIDI", "已从 MIDI 导入时间轴" },
        { WorkflowMessages::unsupportedHostRate ("4000"), "Unsupported host sample rate: 4000 Hz (Tollbell works at 8000 to 768000 Hz)",
          "宿主采样率不受支持：4000 Hz（支持 8000 至 768000 Hz）" },
        { K::invalidTimeline, "Invalid timeline length or sample rate", "无效的时间轴长度或采样率" },
        { K::projectTooLong, "Project is too long to render (2^31 samples or more)", "工程过长，无法渲染（超过 2^31 个采样）" },
        { K::libraryNotReady, "Speech library is not ready", "语音资源库尚未就绪" },
        { K::libraryNotLoaded, "Speech library not loaded", "语音资源库未加载" },
        { K::cannotCreateOutput, "Cannot create output file", "无法创建输出文件" },
        { K::cannotCreateWriter, "Cannot create audio writer", "无法创建音频写入器" },
        { K::outputNotAFile, "The output is not a file (a device, a pipe or a socket)", "输出位置不是普通文件（是设备、管道或套接字）" },
        { K::manifestInvalid, "Speech manifest format is invalid", "语音清单格式无效" },
        { K::manifestEmpty, "Speech manifest is empty", "语音清单为空" },
        { K::manifestHasNoAudio, "Speech manifest contains no audio entries", "语音清单未包含任何音频条目" },
        { K::speechPackUnreadable, "Cannot read speech pack.", "无法读取语音资源包。" },
        { K::speechPackCorrupt, "Speech pack file is corrupt or version incompatible.", "语音资源包文件损坏或版本不兼容。" },
        { { K::speechManifestNotFound, "m.json" }, "Speech manifest not found: m.json", "找不到语音资源: m.json" },
        { { K::speechPackNotInRelease, "voice-f" },
          "Release speech.pak does not include \"voice-f\"; please rebuild speech.pak.",
          "发行版 speech.pak 未包含「voice-f」；请重新打包 speech.pak。" },
        { { K::speechFileMissing, "a.wav" }, "Missing speech file: a.wav", "缺少语音文件: a.wav" },
        { { K::speechAtomMissing, "atom/x" }, "Missing speech asset: atom/x", "缺少语音资源: atom/x" },
        { { K::speechFileUnreadable, "b" }, "Cannot read: b", "无法读取: b" },
        { { K::cueSynthesisFailed, "c" }, "Cannot synthesize cue speech: c", "无法合成报号语音：c" },
        { { K::speechPakNotFound, "p" }, "Speech pack not found: p", "找不到语音资源包：p" },
        { { K::speechPakDecodeFailed, "d" }, "Speech pack decode failed: d", "语音包解码失败：d" },
        { { K::speechPakMissingData, "e" }, "Speech pack missing manifest or audio data: e", "语音包缺少清单或音频数据：e" },
    };

    // Kinds that the rows cover. Rows built by verbatim and by
    // WorkflowMessages::unsupportedHostRate count through their own kinds.
    std::set<int> kindsSeen;
    for (const auto& c : cases)
    {
        kindsSeen.insert (static_cast<int> (c.message.kind));
        UiMessage made;
        {
            test::ScopedUiLanguage english (UiLanguagePreference::English);
            // The copy keeps only kind and argument, so the Chinese read below re-renders it
            // rather than repeating the English text.
            made = c.message; // made while the UI is in English...
            EXPECT_EQ (made.text(), u (c.english));
        }
        {
            test::ScopedUiLanguage chinese (UiLanguagePreference::Chinese);
            EXPECT_EQ (made.text(), u (c.chinese)); // ...and shown after the switch
        }
        // textIn(true) is English and textIn(false) is Chinese, whatever language is current
        // outside the scoped blocks.
        EXPECT_EQ (c.message.textIn (true), u (c.english));
        EXPECT_EQ (c.message.textIn (false), u (c.chinese));
    }
    // Counts on kinds being numbered from 0 to lastKind with no gaps. A kind added to the enum
    // without a row fails here with its number.
    for (int kind = 0; kind <= static_cast<int> (UiMessage::lastKind); ++kind)
        EXPECT_TRUE (kindsSeen.count (kind) == 1) << "no case for kind " << kind;
}
