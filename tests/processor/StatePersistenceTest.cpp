/*
 * Tests for saving the processor's state as JSON text through getStateInformation and loading it
 * through setStateInformation. Each test builds a fresh TollbellAudioProcessor, loads hand-written
 * JSON or a block saved by another instance, and reads back the workflow snapshot, analysis, slot
 * id and preview. The helpers hide the byte conversions. load passes the UTF-8 bytes of a string,
 * save parses what getStateInformation wrote, and expectLoadedAndKept checks a render field after
 * loading and again after a save restored into a second instance. Several tests write real files
 * into the project output folder or the user's home to check which files the processor adopts,
 * loads or deletes.
 */
#include "cues/ProjectOutputPaths.h"
#include "cues/SpeechPackReader.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedUiLanguage.h"

#include <gtest/gtest.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
void load (TollbellAudioProcessor& p, const juce::String& json)
{
    // The length is the UTF-8 byte count, not the character count, so text outside ASCII is passed
    // whole.
    p.setStateInformation (json.toRawUTF8(), static_cast<int> (json.getNumBytesAsUTF8()));
}

juce::var save (TollbellAudioProcessor& p)
{
    // JUCE's JSON::parse gives a void var when the text does not parse, so property reads on the
    // result then give their defaults.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::JSON::parse (block.toString());
}

// Loads a state whose render object is `render` (none: a new instance) and checks what `read`
// reads of the render settings, then again after the state has been saved and restored.
template <typename Read, typename Value>
void expectLoadedAndKept (const char* render, Read read, const Value& expected)
{
    SCOPED_TRACE (render != nullptr ? render : "new instance");
    TollbellAudioProcessor p (HostKind::Generic);
    if (render != nullptr)
        load (p, juce::String (R"({"render": )") + render + "}");
    EXPECT_EQ (read (p.getWorkflowSnapshot().render), expected);
    // The second instance starts only from the bytes the first one saved. The expectation
    // therefore covers what the save writes, not just what the load read.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    TollbellAudioProcessor restored (HostKind::Generic);
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (read (restored.getWorkflowSnapshot().render), expected);
}

// Serialises a steady analysis as JSON on one line, so it can be spliced in as the value of
// "recording".
juce::String recordingJson (int32_t bars = 8) { return juce::JSON::toString (steadyAnalysis (bars).toVar(), true); }

juce::File writeFile (const juce::File& f, const juce::String& text = "RIFF")
{
    // The parent folder is created before writing. The default text only has to make the file
    // exist.
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text);
    return f;
}
} // namespace

TEST (StatePersistence, StateTextHasTheStoredForm)
{
    TollbellAudioProcessor p (HostKind::Generic);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto text = block.toString();
    // Matching this exact prefix pins the key order, the spacing and every default value of the
    // saved render object. Renaming, reordering or changing the default of any key fails here.
    EXPECT_TRUE (
        text.startsWith (R"({"render": {"barReadingMode": 0, "announceBars": true, "useCustomStartBar": false, "customStartBar": 1, )"
                         R"("useCustomEndBar": false, "customEndBar": 1, "announceTempoPreview": true, "announceTimeSigPreview": true, )"
                         R"("announceSections": true, "countIn": false, "announceCalls": true, "countSections": false, "speechVoicePack": 2, )"
                         R"("announcementLanguageOverride": false, )"
                         R"("click": {"enabled": false, "mixedIntoCues": false, "levelDb": -6.0, "accentDb": 6.0, "subdivision": 1, )"
                         R"("dottedCompound": false}}})"))
        << text;
}

// A new instance speaks sections and calls and counts no count-in and no section; a project
// saved before any of them existed restores them off (it renders the WAV it rendered); a
// project saved before the calls and the count into sections keeps those two off; saved
// ones come back.
TEST (StatePersistence, SectionsAndCountInKeepWhatTheProjectHad)
{
    struct Case
    {
        const char* render; // nullptr: a new instance
        SectionCueOptions expected;
    };
    // The expected flags read, in order, as announce sections, count-in, announce calls and count
    // sections. A render object with none of these keys gives all four off, while a new instance
    // gets sections and calls on.
    const Case cases[] = {
        { nullptr, { true, false, true, false } },
        { R"({"barReadingMode": 0, "announceBars": true})", { false, false, false, false } },
        { R"({"announceSections": true, "countIn": true})", { true, true, false, false } },
        { R"({"announceSections": false, "countIn": true})", { false, true, false, false } },
        { R"({"announceSections": true, "countIn": false, "announceCalls": true, "countSections": true})", { true, false, true, true } },
        { R"({"announceSections": true, "countIn": false, "announceCalls": false, "countSections": false})", { true, false, false, false } },
    };
    for (const auto& c : cases)
        expectLoadedAndKept (
            c.render, [] (const RenderSettings& r) { return r.sections; }, c.expected);
}

// The click: off in a new instance and in a project saved before it existed; saved options
// come back; a value out of its range takes its default.
TEST (StatePersistence, TheClickIsOffUnlessTheProjectHadIt)
{
    // Builds options field by field. A default-constructed ClickTrack::Options is the expected
    // value wherever the click is absent or unreadable.
    auto options = [] (bool enabled, bool mixed, double level, double accent, int subdivision, bool dotted)
    {
        ClickTrack::Options o;
        o.enabled = enabled;
        o.mixedIntoCues = mixed;
        o.levelDb = level;
        o.accentDb = accent;
        o.subdivision = subdivision;
        o.dottedCompound = dotted;
        return o;
    };
    struct Case
    {
        const char* render; // nullptr: a new instance
        ClickTrack::Options expected;
    };
    // Level 40 and accent -3 are out of range and fall back to -6 and 6, and subdivision 3 falls
    // back to 1. A string level and a 1e300 subdivision fall back the same way while enabled stays
    // true. An array where an object belongs gives all defaults, enabled included.
    const Case cases[] = {
        { nullptr, {} },
        { R"({"barReadingMode": 0, "countIn": true})", {} },
        { R"({"click": {"enabled": true, "mixedIntoCues": true, "levelDb": -12.5, "accentDb": 3, "subdivision": 4, "dottedCompound": true}})",
          options (true, true, -12.5, 3.0, 4, true) },
        { R"({"click": {"enabled": true, "levelDb": 40, "accentDb": -3, "subdivision": 3}})", options (true, false, -6.0, 6.0, 1, false) },
        { R"({"click": {"enabled": true, "levelDb": "loud", "subdivision": 1e300}})", options (true, false, -6.0, 6.0, 1, false) },
        { R"({"click": [1, 2]})", {} },
    };
    for (const auto& c : cases)
        expectLoadedAndKept (
            c.render, [] (const RenderSettings& r) { return r.click; }, c.expected);
}

TEST (StatePersistence, EmptyObjectResetsButKeepsSettings)
{
    TollbellAudioProcessor p (HostKind::Generic);
    // barReadingMode 1 is read as Tactical, which is what the check after the empty load relies
    // on.
    load (p, R"({"render": {"barReadingMode": 1, "announceBars": true, "customEndBar": 4}, "recording": )" + recordingJson() + "}");
    ASSERT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Recorded);

    // A second load replaces the first. An empty object clears the analysis and the output, but
    // the render mode set by the first load survives it.
    load (p, "{}");
    const auto w = p.getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Idle);
    EXPECT_EQ (w.render.mode, BarReadingMode::Tactical);
    EXPECT_TRUE (w.outputWav.isEmpty());
    EXPECT_FALSE (p.getAnalysis().timeline.isValid());

    // Text that is not a JSON object is ignored outright, so neither load changes the mode.
    load (p, "not json");
    load (p, "[1, 2]");
    EXPECT_EQ (p.getWorkflowSnapshot().render.mode, BarReadingMode::Tactical); // ignored
}

TEST (StatePersistence, RenderValuesAreReadLeniently)
{
    // The UI language is English for the whole test, so a language that is not overridden reads as
    // English.
    EnglishUi english;
    struct Case
    {
        const char* render;
        int32_t customEndBar, customStartBar;
        SpeechVoicePack voice;
        bool overridden;
        AnnouncementLanguage language;
    };
    // End bars below 1 become 1, and a missing start bar reads as 0. Voice codes 1 and 3 read as
    // Female and any other code as Male. An announcementLanguage key on its own turns the override
    // on (0 gives Chinese), but an explicit false override makes it ignored.
    const Case cases[] = {
        { R"({})", 1, 0, SpeechVoicePack::Male, false, AnnouncementLanguage::English },
        { R"({"customEndBar": 0, "speechVoicePack": 3})", 1, 0, SpeechVoicePack::Female, false, AnnouncementLanguage::English },
        { R"({"customEndBar": -4, "speechVoicePack": 1, "customStartBar": 7})", 1, 7, SpeechVoicePack::Female, false, AnnouncementLanguage::English },
        { R"({"customEndBar": 9, "speechVoicePack": 2})", 9, 0, SpeechVoicePack::Male, false, AnnouncementLanguage::English },
        { R"({"speechVoicePack": 0})", 1, 0, SpeechVoicePack::Male, false, AnnouncementLanguage::English },
        { R"({"speechVoicePack": 17})", 1, 0, SpeechVoicePack::Male, false, AnnouncementLanguage::English },
        { R"({"announcementLanguage": 1})", 1, 0, SpeechVoicePack::Male, true, AnnouncementLanguage::English },
        { R"({"announcementLanguage": 0})", 1, 0, SpeechVoicePack::Male, true, AnnouncementLanguage::Chinese },
        { R"({"announcementLanguageOverride": false, "announcementLanguage": 0})", 1, 0, SpeechVoicePack::Male, false,
          AnnouncementLanguage::English },
        { R"({"announcementLanguageOverride": true})", 1, 0, SpeechVoicePack::Male, true, AnnouncementLanguage::English },
    };
    for (const auto& c : cases)
    {
        TollbellAudioProcessor p (HostKind::Generic);
        load (p, juce::String (R"({"render": )") + c.render + "}");
        const auto w = p.getWorkflowSnapshot();
        EXPECT_EQ (w.render.bars.customEndBar, c.customEndBar) << c.render;
        EXPECT_EQ (w.render.bars.customStartBar, c.customStartBar) << c.render;
        EXPECT_EQ (w.render.voice, c.voice) << c.render;
        EXPECT_EQ (p.isAnnouncementLanguageOverridden(), c.overridden) << c.render;
        EXPECT_EQ (w.render.language, c.language) << c.render;

        // On save the voice is written as 3 for Female and 2 for Male, whatever code was loaded.
        // announcementLanguage is written only while the language is overridden.
        const auto saved = save (p).getProperty ("render", {});
        EXPECT_EQ (static_cast<int> (saved.getProperty ("speechVoicePack", 0)), c.voice == SpeechVoicePack::Female ? 3 : 2);
        EXPECT_EQ (saved.hasProperty ("announcementLanguage"), c.overridden);
    }
}

TEST (StatePersistence, OutputFollowsItsSlot)
{
    // A moved output with a stored slot whose WAV exists: the slot's WAV.
    {
        // Slot 2's WAV exists, so the stored slot takes precedence over the stored outputWav,
        // which points to a path that does not exist.
        const auto slotWav = writeFile (ProjectOutputPaths::cueWavFile (2));
        TollbellAudioProcessor p (HostKind::Generic);
        load (p, R"({"recording": )" + recordingJson() + R"(, "cueSlotId": 2, "outputWav": "/nowhere/moved.wav"})");
        EXPECT_EQ (p.getWorkflowSnapshot().outputWav, slotWav.getFullPathName());
        EXPECT_EQ (p.getCueSlotId(), 2);
    }
    // A legacy output name and no slot: the number becomes the slot.
    {
        // With no stored slot, the number in this root-folder file name, 7, becomes the slot and
        // the file stays the output.
        const auto legacy = writeFile (ProjectOutputPaths::rootFolder().getChildFile ("Tollbelled_cue_7.wav"));
        TollbellAudioProcessor p (HostKind::Generic);
        load (p, R"({"recording": )" + recordingJson() + R"(, "outputWav": ")" + legacy.getFullPathName() + R"("})");
        EXPECT_EQ (p.getCueSlotId(), 7);
        EXPECT_EQ (p.getWorkflowSnapshot().outputWav, legacy.getFullPathName());
    }
    // A missing output without a slot: no output, nothing deleted, still Recorded.
    {
        // With neither a slot nor an existing file, the output is dropped while the analysis still
        // puts the session in Recorded.
        TollbellAudioProcessor p (HostKind::Generic);
        load (p, R"({"recording": )" + recordingJson() + R"(, "outputWav": "/nowhere/gone.wav"})");
        EXPECT_TRUE (p.getWorkflowSnapshot().outputWav.isEmpty());
        EXPECT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Recorded);
    }
}

// "Cues left, click right" and the click on its own output (the user's word, where the host
// cannot say) are the project's: saved when on, off in a state without them.
TEST (StatePersistence, TheSplitFeedIsKeptWithTheProject)
{
    // Both flags start off and live outside the render settings, yet they travel in the saved
    // state. A loaded state that lacks them turns them off rather than keeping the current values.
    TollbellAudioProcessor p (HostKind::Generic);
    EXPECT_FALSE (p.isCuesLeftClickRight());
    EXPECT_FALSE (p.isClickOutputChosen());
    p.setCuesLeftClickRight (true);
    p.setClickOutputChosen (true);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    TollbellAudioProcessor restored (HostKind::Generic);
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_TRUE (restored.isCuesLeftClickRight());
    EXPECT_TRUE (restored.isClickOutputChosen());
    load (restored, R"({"render": {"barReadingMode": 0}})");
    EXPECT_FALSE (restored.isCuesLeftClickRight());
    EXPECT_FALSE (restored.isClickOutputChosen());
}

TEST (StatePersistence, WithoutAnalysisOnlyRenderAndSlotAreSaved)
{
    TollbellAudioProcessor p (HostKind::Generic);
    // A new instance saves a single top-level key, the render object.
    EXPECT_EQ (save (p).getDynamicObject()->getProperties().size(), 1);
    // Reserving an output file claims a slot, here slot 1, so the save gains cueSlotId as its
    // second key.
    p.getOutputSlots().reserveOutputFile();
    const auto saved = save (p);
    EXPECT_EQ (saved.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (static_cast<int> (saved.getProperty ("cueSlotId", 0)), 1);
}

TEST (StatePersistence, AnAnalysisBeyondTheLimitsIsRefused)
{
    TollbellAudioProcessor p (HostKind::Generic);
    // A recording claiming 2e9 bars is refused as a whole and no invalid analysis is kept.
    load (p, R"({"recording": {"sampleRate": 48000, "totalSamples": 2000000000, "totalBars": 2000000000, "analysisStartBar": 1}})");
    EXPECT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Idle);
    EXPECT_FALSE (p.getAnalysis().timeline.isValid());

    // totalSamples of 2^32 is refused as well, even with only 4 bars.
    load (p, R"({"recording": {"sampleRate": 48000, "totalSamples": 4294967296, "totalBars": 4}})");
    EXPECT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Idle);

    // 384000 samples at 48000 Hz is 8 seconds over 4 bars, which is accepted. settle must then
    // succeed, so the accepted load leaves no work running.
    load (p, R"({"recording": {"sampleRate": 48000, "totalSamples": 384000, "totalBars": 4}})");
    EXPECT_EQ (p.getWorkflowSnapshot().state, WorkflowState::Recorded);
    EXPECT_TRUE (settle (p));
}

TEST (StatePersistence, RoundTripRestoresSettingsAnalysisSlotAndPreview)
{
    TollbellAudioProcessor first (HostKind::Generic);
    // Both instances are prepared at the analysis rate, so no rate mismatch holds the output back.
    first.prepareToPlay (48000.0, 512);
    // Text beyond the Basic Multilingual Plane comes back as it was: one code point, not
    // two surrogate halves.
    auto analysis = steadyAnalysis (8);
    analysis.timeline.markers.push_back ({ 2, juce::String (juce::CharPointer_UTF8 ("Intro \xf0\x9f\x8e\xb5 \xe5\x89\x8d\xe5\xa5\x8f")) });
    first.applyRecordingSnapshot (analysis);
    first.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("imported"));
    // Changing the voice while Recorded starts a generation by itself. The custom start bar then
    // discards that output, and the explicit start makes the finished count two before saving.
    first.setSpeechVoicePack (SpeechVoicePack::Female); // starts a generation
    ASSERT_TRUE (pumpUntil ([&] { return first.getWorkflowSnapshot().state == WorkflowState::Ready && first.isPreviewReady(); }));
    BarCueOptions bars;
    bars.useCustomStartBar = true;
    bars.customStartBar = 2;
    first.setBarCueOptions (bars);
    first.startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return first.getGenerationFinishedCount() == 2 && first.isPreviewReady(); }));

    juce::MemoryBlock block;
    first.getStateInformation (block);

    TollbellAudioProcessor second (HostKind::Generic);
    second.prepareToPlay (48000.0, 512);
    // Loading brings back a Ready output from the saved WAV and only loads its preview. The
    // started count of zero at the end confirms that no generation ran.
    second.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_TRUE (pumpUntil ([&] { return second.isPreviewReady() && ! second.getWorkflowSnapshot().previewLoading; }));

    const auto a = first.getWorkflowSnapshot(), b = second.getWorkflowSnapshot();
    EXPECT_EQ (b.state, WorkflowState::Ready);
    EXPECT_EQ (b.render.voice, SpeechVoicePack::Female);
    EXPECT_EQ (b.render.bars, a.render.bars);
    EXPECT_EQ (b.outputWav, a.outputWav);
    EXPECT_EQ (second.getCueSlotId(), first.getCueSlotId());
    EXPECT_EQ (second.getAnalysis(), first.getAnalysis());
    // Equal preview lengths show that the second instance loaded the same WAV and not an empty
    // one.
    EXPECT_EQ (second.getPreviewPlayer().length(), first.getPreviewPlayer().length());
    EXPECT_EQ (second.getGenerationStartedCount(), 0); // loading never generates
}

TEST (StatePersistence, RemembredPathsOutsideOurFolderAreNeverDeleted)
{
    // A crafted state names a user's file; clearing and invalidating must leave it alone.
    const auto precious = writeFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("thesis/final.wav"), "precious");
    const auto alsoPrecious = writeFile (ProjectOutputPaths::rootFolder().getChildFile ("my-notes.wav"), "mine");

    for (const auto& target : { precious, alsoPrecious })
    {
        TollbellAudioProcessor p (HostKind::Generic);
        load (p, R"({"recording": )" + recordingJson() + R"(, "outputWav": ")" + target.getFullPathName() + R"("})");
        EXPECT_EQ (p.getCueSlotId(), 0);
        EXPECT_TRUE (settle (p));
        BarCueOptions bars;
        bars.announceBars = false;
        // Discarding an output it does not own must leave the file in place, and clearSession
        // after a fresh load must do the same.
        p.setBarCueOptions (bars); // invalidates the output
        EXPECT_TRUE (target.existsAsFile()) << target.getFullPathName();

        load (p, R"({"recording": )" + recordingJson() + R"(, "outputWav": ")" + target.getFullPathName() + R"("})");
        p.clearSession();
        EXPECT_TRUE (target.existsAsFile()) << target.getFullPathName();
    }
    // The content check shows the file was not rewritten, not merely that a file with that name
    // still exists.
    EXPECT_EQ (precious.loadFileAsString(), "precious");
}

TEST (StatePersistence, DestroyingDuringARenderReturnsAndRunsNoCallbackAfter)
{
    // Reading the speech pack first keeps its one-time load out of the measured destruction.
    SpeechPackReader::shared(); // read once per process beforehand: this is about the render
    auto p = std::make_unique<TollbellAudioProcessor> (HostKind::Generic);
    p->prepareToPlay (48000.0, 512);
    // A 300-bar analysis gives a render that the short sleep lets start before the processor is
    // destroyed.
    p->applyRecordingSnapshot (steadyAnalysis (300));
    p->startSpeechGeneration();
    juce::Thread::sleep (20);

    const auto started = juce::Time::getMillisecondCounter();
    // Destruction must stop the running render and return within 12 seconds by the millisecond
    // counter.
    p.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 12000u);
    pumpFor (300); // any callback still queued must find the processor gone and do nothing
    SUCCEED();
}

TEST (StatePersistence, AStateWithoutSlotOrOutputNeverKeepsThePreviousInstancesWav)
{
    TollbellAudioProcessor p (HostKind::Generic);
    p.prepareToPlay (48000.0, 512);
    p.applyRecordingSnapshot (steadyAnalysis (4));
    p.setWorkflowState (WorkflowState::Recorded, UiMessage::verbatim ("imported"));
    p.startSpeechGeneration();
    ASSERT_TRUE (pumpUntil ([&] { return p.isPreviewReady() && ! p.getWorkflowSnapshot().previewLoading; }));
    // The first generation took slot 1.
    ASSERT_EQ (p.getCueSlotId(), 1);

    // Another project's state: an analysis of its own, no slot and no output yet.
    load (p, R"({"recording": )" + recordingJson (6) + "}");
    ASSERT_TRUE (settle (p));
    const auto w = p.getWorkflowSnapshot();
    EXPECT_EQ (p.getCueSlotId(), 0);
    EXPECT_TRUE (w.outputWav.isEmpty());
    EXPECT_EQ (w.state, WorkflowState::Recorded);
    EXPECT_FALSE (p.isPreviewReady());
    EXPECT_EQ (p.getAnalysis().timeline.totalBars, 6);
}

TEST (StatePersistence, CorruptOrAbsurdStatesEndInTheOrdinaryFailurePath)
{
    // Each of these is refused as a whole or gives an invalid analysis: nothing crashes,
    // overflows or allocates beyond reason, and the instance stays usable.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    // Appends extra fields to an otherwise valid 4-bar recording at 48000 Hz, so each row differs
    // from an accepted state only by the values it adds.
    auto recordingWith = [] (const juce::String& fields)
    { return R"({"recording": {"sampleRate": 48000, "totalSamples": 384000, "totalBars": 4, "analysisStartBar": 1)" + fields + "}}"; };
    const juce::String states[] = {
        deep,
        R"({"render": )" + deep + "}",
        R"({"recording": {"sampleRate": 1e300, "totalSamples": 384000, "totalBars": 4}})",
        R"({"recording": {"sampleRate": 48000, "totalSamples": 5e30, "totalBars": 4}})",
        recordingWith (R"(, "analysisStartBar": -2147483648)"),
        recordingWith (R"(, "analysisStartBar": 4294967297)"),
        recordingWith (R"(, "recordedAtMs": 1e300)"),
        recordingWith (R"(, "tempoChanges": [{"bar": 1, "bpm": 1e20}])"),
        recordingWith (R"(, "tempoChanges": [{"bar": 1, "bpm": 120, "beatInBar": 1e999}])"),
        recordingWith (R"(, "timeSigChanges": [{"bar": 1, "num": 4, "den": 0}])"),
        recordingWith (R"(, "barSampleMap": [[1, 0], [2, 9223372036854775807]])"),
    };
    for (const auto& text : states)
    {
        TollbellAudioProcessor p (HostKind::Generic);
        load (p, text);
        EXPECT_FALSE (p.getAnalysis().timeline.isValid()) << text.substring (0, 120);
        // Not being Recorded is the check that no analysis was adopted from the state.
        EXPECT_NE (p.getWorkflowSnapshot().state, WorkflowState::Recorded) << text.substring (0, 120);
    }

    // Absurd render numbers are clamped, not converted blindly.
    TollbellAudioProcessor p (HostKind::Generic);
    // Every render number here lies far outside its range. The 1e300 cueSlotId leaves the slot at
    // 0.
    load (p, R"({"render": {"customStartBar": 1e300, "customEndBar": -1e300, "barReadingMode": 1e19, "speechVoicePack": NaN}, "cueSlotId": 1e300})");
    EXPECT_EQ (p.getCueSlotId(), 0);
}

TEST (StatePersistence, APreviewIsLoadedOnlyWhenTheWavFitsTheAnalysis)
{
    // A remembered WAV that declares far more samples than the analysis holds (or is of
    // another rate) is not loaded, and the loading ends.
    const auto wavFor = [] (double rate, uint32_t declaredBytes)
    {
        // Writes a 44-byte PCM header by hand (format 1, mono, 16-bit, the given rate), then 4800
        // samples. The data chunk declares declaredBytes no matter how many bytes follow.
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The declared size is capped at 2^30 before 36 is added, so the cast to int stays
        // positive.
        out.writeInt (36 + static_cast<int> (std::min<uint32_t> (declaredBytes, 1u << 30)));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (1);
        out.writeInt (static_cast<int> (rate));
        out.writeInt (static_cast<int> (rate) * 2);
        out.writeShort (2);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (static_cast<int> (declaredBytes));
        for (int i = 0; i < 4800; ++i)
            out.writeShort (8000);
        return out.getMemoryBlock();
    };
    struct Case
    {
        double rate;
        uint32_t declaredBytes;
        bool loads;
    };
    // 0x7ffffffe bytes declares far more samples than 4 bars hold. 44100 Hz differs from the
    // analysis rate. 9600 bytes matches exactly the 4800 two-byte samples written, so only that
    // row loads.
    const Case cases[] = { { 48000.0, 0x7ffffffe, false }, { 44100.0, 9600, false }, { 48000.0, 9600, true } };
    for (const auto& c : cases)
    {
        const auto file = ProjectOutputPaths::cueWavFile (1);
        file.getParentDirectory().createDirectory();
        const auto bytes = wavFor (c.rate, c.declaredBytes);
        file.replaceWithData (bytes.getData(), bytes.getSize());

        TollbellAudioProcessor p (HostKind::Generic);
        load (p, R"({"recording": )" + recordingJson (4) + R"(, "cueSlotId": 1, "outputWav": ")" + file.getFullPathName() + R"("})");
        // Loading must end in every row, including the refused ones, or the pump times out.
        ASSERT_TRUE (pumpUntil ([&] { return ! p.getWorkflowSnapshot().previewLoading; })) << c.declaredBytes;
        EXPECT_EQ (p.isPreviewReady(), c.loads) << c.rate << " " << c.declaredBytes;
        if (c.loads)
        {
            EXPECT_EQ (p.getPreviewPlayer().length(), 4800);
        }
    }
}

// A project saved where the cues followed an English UI, opened where the UI is Chinese: the
// cues now speak Chinese, so the English WAV is made again in Chinese instead of being shown
// as ready. Opened in the same language, it loads as it was.
TEST (StatePersistence, AWavInAnotherLanguageThanTheCuesNowSpeakIsMadeAgain)
{
    juce::MemoryBlock saved;
    {
        EnglishUi english;
        // Saved under the English UI, the state records outputLanguage 1 next to its rendered
        // output.
        saved = stateWithARenderedOutput (8);
        ASSERT_FALSE (saved.isEmpty());
        EXPECT_TRUE (saved.toString().contains ("\"outputLanguage\": 1")) << saved.toString().substring (0, 400);

        // Reopened under the same UI language, the WAV is loaded as it was and nothing is
        // generated.
        TollbellAudioProcessor same (HostKind::Generic);
        same.prepareToPlay (48000.0, 512);
        same.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_TRUE (pumpUntil ([&] { return same.isPreviewReady() && ! same.getWorkflowSnapshot().previewLoading; }));
        EXPECT_EQ (same.getGenerationStartedCount(), 0);
    }

    ChineseUi chinese;
    TollbellAudioProcessor other (HostKind::Generic);
    other.prepareToPlay (48000.0, 512);
    other.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // Under the Chinese UI the same state starts exactly one generation. The longer timeout allows
    // for that render, and the new save records outputLanguage 0.
    ASSERT_TRUE (pumpUntil ([&] { return other.getGenerationFinishedCount() >= 1 && other.isPreviewReady(); }, 20000));
    const auto w = other.getWorkflowSnapshot();
    EXPECT_EQ (w.state, WorkflowState::Ready);
    EXPECT_EQ (w.render.language, AnnouncementLanguage::Chinese);
    EXPECT_EQ (other.getGenerationStartedCount(), 1);
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_TRUE (again.toString().contains ("\"outputLanguage\": 0"));
}
