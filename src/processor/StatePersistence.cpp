#include "processor/PluginProcessor.h"

#include "cues/ProjectOutputPaths.h"
#include "locale/UiLocale.h"
#include "support/BoundedJson.h"

#include <cmath>

namespace tollbell
{

namespace
{
constexpr int maleStateNumber = 2;
constexpr int femaleStateNumber = 3;

bool isExistingFile (const juce::String& path) { return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile(); }

// A number of the state as an int: out-of-range values are clamped, non-numbers give the
// fallback (a plain cast of 1e300 would be undefined).
int clampedInt (const juce::var& value, int fallback)
{
    constexpr auto low = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto high = static_cast<double> (std::numeric_limits<int>::max());
    if (value.isInt() || value.isInt64() || value.isBool())
        return static_cast<int> (
            std::clamp<juce::int64> (static_cast<juce::int64> (value), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const auto number = static_cast<double> (value);
    if (! std::isfinite (number))
        return fallback;
    return static_cast<int> (std::clamp (number, low, high));
}

AnnouncementLanguage uiAnnouncementLanguage() { return UiLocale::isEnglish() ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese; }
// A language as the state stores it: 1 English, 0 Chinese.
int languageStateNumber (AnnouncementLanguage language) { return language == AnnouncementLanguage::English ? 1 : 0; }
AnnouncementLanguage languageOfStateNumber (int number) { return number == 1 ? AnnouncementLanguage::English : AnnouncementLanguage::Chinese; }
} // namespace

void TollbellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto* render = new juce::DynamicObject();
    const auto record = session.record();
    const bool announcementLanguageOverride = session.isLanguageOverridden();
    {
        const auto& r = record.render;
        render->setProperty ("barReadingMode", static_cast<int> (r.mode));
        render->setProperty ("announceBars", r.bars.announceBars);
        render->setProperty ("useCustomStartBar", r.bars.useCustomStartBar);
        render->setProperty ("customStartBar", r.bars.customStartBar);
        render->setProperty ("useCustomEndBar", r.bars.useCustomEndBar);
        render->setProperty ("customEndBar", r.bars.customEndBar);
        render->setProperty ("announceTempoPreview", r.previews.announceTempoPreview);
        render->setProperty ("announceTimeSigPreview", r.previews.announceTimeSigPreview);
        render->setProperty ("announceSections", r.sections.announceSections);
        render->setProperty ("countIn", r.sections.countIn);
        render->setProperty ("announceCalls", r.sections.announceCalls);
        render->setProperty ("countSections", r.sections.countSections);
        render->setProperty ("speechVoicePack", r.voice == SpeechVoicePack::Female ? femaleStateNumber : maleStateNumber);
        render->setProperty ("announcementLanguageOverride", announcementLanguageOverride);
        if (announcementLanguageOverride)
            render->setProperty ("announcementLanguage", static_cast<int> (r.language));
        auto* click = new juce::DynamicObject();
        click->setProperty ("enabled", r.click.enabled);
        click->setProperty ("mixedIntoCues", r.click.mixedIntoCues);
        click->setProperty ("levelDb", r.click.levelDb);
        click->setProperty ("accentDb", r.click.accentDb);
        click->setProperty ("subdivision", r.click.subdivision);
        click->setProperty ("dottedCompound", r.click.dottedCompound);
        render->setProperty ("click", juce::var (click));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("render", juce::var (render));

    const auto current = getAnalysis();
    if (current.timeline.isValid())
        root->setProperty ("recording", current.toVar());

    if (isCuesLeftClickRight())
        root->setProperty ("cuesLeftClickRight", true); // off: the key is left out, as before it existed
    if (isClickOutputChosen())
        root->setProperty ("clickOwnOutput", true); // likewise
    if (const auto slot = outputSlots.slot(); slot > 0)
        root->setProperty ("cueSlotId", slot);
    if (isExistingFile (record.outputWav))
    {
        root->setProperty ("outputWav", record.outputWav);
        // The language the WAV speaks (the render's), so a project opened where the cues'
        // language follows another UI language is not shown as ready in a language it does
        // not hold.
        root->setProperty ("outputLanguage", languageStateNumber (record.render.language));
    }

    const auto text = juce::JSON::toString (juce::var (root), true, 15);
    destData.reset();
    destData.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void TollbellAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A project file can hold anything: a state beyond what a real one can be (its size
    // or nesting) is refused before the parser sees it.
    const auto state = parseBoundedJson (data, static_cast<size_t> (sizeInBytes), JsonLimits::pluginState);
    if (state.getDynamicObject() == nullptr)
        return;

    // Restoring a project opens a working period of its own: the preview of the restored
    // output loads even when no editor is open and the host has not prepared yet.
    jobs.resume();

    // Render settings, as stored; the bar options are clamped when the analysis is applied.
    if (const auto render = state.getProperty ("render", {}); render.getDynamicObject() != nullptr)
    {
        auto readBool = [&render] (const char* key) { return static_cast<bool> (render.getProperty (key, false)); };
        auto readInt = [&render] (const char* key, int fallback) { return clampedInt (render.getProperty (key, fallback), fallback); };

        BarCueOptions bars;
        bars.announceBars = readBool ("announceBars");
        bars.useCustomStartBar = readBool ("useCustomStartBar");
        bars.customStartBar = readInt ("customStartBar", 0);
        bars.useCustomEndBar = readBool ("useCustomEndBar");
        const int end = readInt ("customEndBar", 0);
        bars.customEndBar = end > 0 ? end : 1;

        PreviewCueOptions previews;
        previews.announceTempoPreview = readBool ("announceTempoPreview");
        previews.announceTimeSigPreview = readBool ("announceTimeSigPreview");

        // A state saved before sections, the count-in, the calls and the count into sections
        // existed has none of their keys and keeps them off, so the project renders the same
        // WAV as before.
        SectionCueOptions sections;
        sections.announceSections = readBool ("announceSections");
        sections.countIn = readBool ("countIn");
        sections.announceCalls = readBool ("announceCalls");
        sections.countSections = readBool ("countSections");

        const int voiceNumber = readInt ("speechVoicePack", maleStateNumber);
        const bool hasOverride = render.getDynamicObject()->hasProperty ("announcementLanguageOverride");
        const bool hasLanguage = render.getDynamicObject()->hasProperty ("announcementLanguage");
        const bool overridden = hasOverride ? readBool ("announcementLanguageOverride") : hasLanguage;
        const auto language = (overridden && hasLanguage) ? languageOfStateNumber (readInt ("announcementLanguage", 0)) : uiAnnouncementLanguage();

        // The click: off in a state saved before it existed; a value out of its range takes
        // its default.
        ClickTrack::Options click;
        if (const auto saved = render.getProperty ("click", {}); saved.getDynamicObject() != nullptr)
        {
            auto number = [&saved] (const char* key, double fallback, double low, double high)
            {
                const auto v = saved.getProperty (key, fallback);
                const double d = v.isDouble() || v.isInt() || v.isInt64() ? static_cast<double> (v) : fallback;
                return std::isfinite (d) && d >= low && d <= high ? d : fallback;
            };
            click.enabled = static_cast<bool> (saved.getProperty ("enabled", false));
            click.mixedIntoCues = static_cast<bool> (saved.getProperty ("mixedIntoCues", false));
            click.dottedCompound = static_cast<bool> (saved.getProperty ("dottedCompound", false));
            click.levelDb = number ("levelDb", click.levelDb, ClickTrack::Options::minLevelDb, ClickTrack::Options::maxLevelDb);
            click.accentDb = number ("accentDb", click.accentDb, 0.0, ClickTrack::Options::maxAccentDb);
            const auto subdivision = static_cast<int> (number ("subdivision", 1.0, 1.0, 4.0));
            click.subdivision = subdivision == 2 || subdivision == 4 ? subdivision : 1;
        }

        RenderSettings settings;
        settings.click = click;
        settings.mode = readInt ("barReadingMode", 0) == 1 ? BarReadingMode::Tactical : BarReadingMode::Standard;
        settings.bars = bars;
        settings.previews = previews;
        settings.sections = sections;
        settings.voice = (voiceNumber == 1 || voiceNumber == femaleStateNumber) ? SpeechVoicePack::Female : SpeechVoicePack::Male;
        settings.language = language;
        session.restoreRenderSettings (settings, overridden);
    }

    setCuesLeftClickRight (static_cast<bool> (state.getProperty ("cuesLeftClickRight", false)));
    setClickOutputChosen (static_cast<bool> (state.getProperty ("clickOwnOutput", false)));

    // Analysis.
    const auto recording = state.getProperty ("recording", {});
    const auto snapshot = recording.getDynamicObject() != nullptr ? AnalysisSnapshot::fromVar (recording) : AnalysisSnapshot {};
    const auto& t = snapshot.timeline;
    // A state is outside input: an analysis beyond the limits the import keeps (millions of
    // bars) would exhaust memory in cue generation, so it is treated like an invalid one.
    if (t.sampleRate > 0.0 && t.totalSamples > 0 && t.totalBars > 0 && t.isWithinLimits())
    {
        applyRecordingSnapshot (snapshot);
        setWorkflowState (WorkflowState::Recorded, WorkflowMessages::loadedFromProject());
    }
    else
    {
        resetSessionState();
    }

    // Slot and output.
    // A state without a slot has none: keeping the previous one would pair this analysis
    // with another analysis's WAV.
    const auto storedSlot = state.getProperty ("cueSlotId", 0);
    const bool slotInRange = (storedSlot.isInt() || storedSlot.isInt64()) && static_cast<juce::int64> (storedSlot) >= 0
                             && static_cast<juce::int64> (storedSlot) <= std::numeric_limits<int32_t>::max();
    int32_t slot = slotInRange ? static_cast<int32_t> (static_cast<juce::int64> (storedSlot)) : 0;
    outputSlots.restore (slot);

    std::optional<juce::File> output;
    if (const auto stored = state.getProperty ("outputWav", {}); ! stored.isVoid())
    {
        const auto path = stored.toString();
        const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        if (slot < 1)
        {
            const bool legacyName = file.hasFileExtension (".wav") && file.getFileNameWithoutExtension().startsWith ("Tollbelled_cue_");
            slot = legacyName ? ProjectOutputPaths::parseTrailingNumber (file.getFileNameWithoutExtension()) : 0;
            outputSlots.restore (slot);
        }
        output = (slot >= 1 && ! file.existsAsFile()) ? ProjectOutputPaths::cueWavFile (slot) : file;
    }
    else if (slot >= 1)
    {
        output = ProjectOutputPaths::cueWavFile (slot);
    }

    if (! output)
    {
        clearOutputPreview();
    }
    else if (const auto spoken = state.getProperty ("outputLanguage", {});
             output->existsAsFile() && (spoken.isInt() || spoken.isInt64()) && session.hasTimeline()
             && languageOfStateNumber (static_cast<int> (spoken)) != session.renderSettings().language)
    {
        // The WAV speaks another language than the cues now do (their language follows a UI
        // language other than the one it was made in): it is made again, never shown as ready.
        session.restoreOutput (output->getFullPathName(), true);
        invalidateGeneratedOutput();
        startSpeechGeneration();
    }
    else
    {
        const bool exists = output->existsAsFile();
        session.restoreOutput (output->getFullPathName(), exists);
        if (exists)
        {
            clearThumbnails();
            jobs.post (
                [this]
                {
                    loadPreviewFromOutput();
                    session.promoteRestoredToReady();
                });
        }
        else
        {
            clearOutputPreview();
        }
    }

    scheduleRebuildCuePreview();
}

} // namespace tollbell
