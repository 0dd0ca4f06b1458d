#include "locale/UiStrings.h"
#include "support/UserPreferences.h"

#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using test::EnglishUi;
using test::u;

TEST (UiStrings, BuildersInBothLanguages)
{
    struct Case
    {
        juce::String (*build)();
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        { [] { return UiStrings::barCue (12); }, "Bar 12", "第 12 小节" },
        { [] { return UiStrings::barCue (-3); }, "Bar -3", "第 -3 小节" },
        { [] { return UiStrings::errorSpeechManifestNotFound ("m.json"); }, "Speech manifest not found: m.json", "找不到语音资源: m.json" },
        { [] { return UiStrings::errorSpeechPackNotInReleaseBundle ("voice-f"); },
          "Release speech.pak does not include \"voice-f\"; please rebuild speech.pak.",
          "发行版 speech.pak 未包含「voice-f」；请重新打包 speech.pak。" },
        { [] { return UiStrings::errorSpeechFileMissing ("a.wav"); }, "Missing speech file: a.wav", "缺少语音文件: a.wav" },
        { [] { return UiStrings::errorSpeechAtomMissing ("atom/x"); }, "Missing speech asset: atom/x", "缺少语音资源: atom/x" },
        { [] { return UiStrings::errorSpeechFileUnreadable ("b"); }, "Cannot read: b", "无法读取: b" },
        { [] { return UiStrings::errorCueSynthesisFailed ("c"); }, "Cannot synthesize cue speech: c", "无法合成报号语音：c" },
        { [] { return UiStrings::errorSpeechPakNotFound ("p"); }, "Speech pack not found: p", "找不到语音资源包：p" },
        { [] { return UiStrings::errorSpeechPakDecodeFailed ("d"); }, "Speech pack decode failed: d", "语音包解码失败：d" },
        { [] { return UiStrings::errorSpeechPakMissingData ("e"); }, "Speech pack missing manifest or audio data: e", "语音包缺少清单或音频数据：e" },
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

TEST (UiStrings, TranslationHelpers)
{
    EXPECT_TRUE (UiStrings::containsEither ("anything", {}, u ("中")));
    EXPECT_TRUE (UiStrings::containsEither ("Cannot read: x", "Cannot read", u ("无法读取")));
    EXPECT_FALSE (UiStrings::containsEither ("cannot read: x", "Cannot read", u ("无法读取")));
    EXPECT_TRUE (UiStrings::containsEither ("SPEECH PACK", "Speech", "speech pack")); // Chinese side ignores case

    EXPECT_EQ (UiStrings::extractQuotedPackId ("does not include \"voice-m\"; please").value_or ("-"), "voice-m");
    EXPECT_EQ (UiStrings::extractQuotedPackId (u ("未包含「voice-f」；")).value_or ("-"), "voice-f");
    EXPECT_FALSE (UiStrings::extractQuotedPackId ("one \" quote only").has_value());
    EXPECT_FALSE (UiStrings::extractQuotedPackId (u ("「unclosed")).has_value());

    EXPECT_EQ (UiStrings::stripEitherPrefix ("Cannot read: f.wav", "Cannot read: ", u ("无法读取: ")).value_or ("-"), "f.wav");
    EXPECT_EQ (UiStrings::stripEitherPrefix (u ("无法读取: g.wav"), "Cannot read: ", u ("无法读取: ")).value_or ("-"), "g.wav");
    EXPECT_EQ (UiStrings::stripEitherPrefix ("ABC rest", "Abc ", "abc ").value_or ("-"), "rest");
    EXPECT_FALSE (UiStrings::stripEitherPrefix ("cannot read: f", "Cannot read: ", u ("无法读取: ")).has_value());
}
