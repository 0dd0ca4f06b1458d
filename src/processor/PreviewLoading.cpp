#include "processor/PluginProcessor.h"

#include "cues/PcmWav.h"
#include "cues/ProjectOutputPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tollbell
{

namespace
{
constexpr int thumbnailSamplesPerPoint = 512;
constexpr int thumbnailPollMs = 20;
constexpr int thumbnailMaxPolls = 60002;

// The thumbnail's source, under the one key it is stored and looked up by: the key
// changes with the file's modification time, so a rewritten WAV gets a new thumbnail.
juce::FileInputSource* thumbnailSource (const juce::File& file) { return new juce::FileInputSource (file, true); }

juce::int64 thumbnailHash (const juce::File& file) { return std::unique_ptr<juce::FileInputSource> (thumbnailSource (file))->hashCode(); }

// Reads a WAV's waveform on this job's thread into the shared cache, so that the thumbnail
// the view draws finds it there at once. False when the load is no longer wanted.
bool preloadThumbnail (const juce::File& file, juce::AudioThumbnailCache& cache, const std::function<bool()>& current)
{
    const auto hash = thumbnailHash (file);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioThumbnailCache privateCache (1);
    juce::AudioThumbnail privateThumbnail (thumbnailSamplesPerPoint, formats, privateCache);
    if (privateThumbnail.setSource (thumbnailSource (file)))
    {
        for (int polls = 0; ! privateThumbnail.isFullyLoaded() && polls < thumbnailMaxPolls; ++polls)
        {
            if (! current())
                return false;
            juce::Thread::sleep (thumbnailPollMs);
        }
        if (current() && privateThumbnail.isFullyLoaded())
            cache.storeThumb (privateThumbnail, hash);
    }
    return current();
}

// The cue WAV of an analysis: 16-bit at the analysis' rate and no longer than it; its
// first channel is loaded, so the preview never costs more than the analysis in mono. A
// header that claims more samples than the file holds is refused too: the waveform's
// reader would wait for them.
// A remembered path may name any file; one that does not fit is not loaded, so nothing
// is ever allocated from a length the file merely declares.
std::optional<PcmWavLayout> cueWavLayoutFor (const juce::File& file, double analysisRate, int64_t analysisSamples)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return std::nullopt;
    const auto layout = readPcmWavLayout (stream);
    if (! layout || layout->declaredFrameCount != layout->frameCount || std::abs (layout->sampleRate - analysisRate) > 1.0 || layout->frameCount < 1
        || layout->frameCount > analysisSamples || layout->frameCount > std::numeric_limits<int>::max())
        return std::nullopt;
    return layout;
}

// The cue track of the session's cues when it holds exactly the WAV's samples (the WAV was
// made from this timeline, these settings and this voice): the preview then plays it in a
// small fraction of the WAV's memory. Nothing when anything differs.
std::shared_ptr<const CueTrack> matchingTrack (const juce::File& file, const PcmWavLayout& layout, const ProjectTimeline& timeline,
                                               const std::vector<GeneratedCue>& cues, const RenderSettings& settings,
                                               const std::function<bool()>& shouldCancel)
{
    if (! timeline.isValid() || cues.empty())
        return nullptr;
    SpeechAssetLibrary library;
    if (! library.load (settings.voice))
        return nullptr;
    auto track = CueTrack::build (timeline, cues, library, settings.language, shouldCancel, settings.click);
    juce::FileInputStream stream (file);
    if (track == nullptr || ! stream.openedOk() || ! track->matches (stream, layout))
        return nullptr;
    return track;
}

// The WAV's samples as they lie in the file (16-bit): one copy, handed over whole.
// The WAV's samples, read a piece at a time so that a load no longer wanted (the instance
// closing, a newer load) stops within one piece.
std::shared_ptr<const std::vector<int16_t>> readCueWav (const juce::File& file, const PcmWavLayout& layout, const std::function<bool()>& wanted)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk() || layout.frameCount <= 0)
        return nullptr;
    std::vector<int16_t> samples (static_cast<size_t> (layout.frameCount));
    const bool read = forEachPcmWavFirstChannelPiece (stream, layout, layout.frameCount,
                                                      [&] (int64_t at, const int16_t* piece, int frames)
                                                      {
                                                          std::copy (piece, piece + frames, samples.begin() + at);
                                                          return wanted();
                                                      });
    if (! read)
        return nullptr;
    return std::make_shared<const std::vector<int16_t>> (std::move (samples));
}
} // namespace

void TollbellAudioProcessor::loadPreviewFromOutput()
{
    if (! jobs.isOpen())
        return;

    const auto path = session.outputPath();
    const juce::File file (path);
    if (path.isEmpty() || ! file.existsAsFile())
        return;

    // What the WAV was most likely made from: the rendered cues while they match the
    // session, else the cues the session's settings give.
    const auto timeline = session.timeline();
    const double analysisRate = timeline.isValid() ? timeline.sampleRate : 0.0;
    const int64_t analysisSamples = timeline.isValid() ? timeline.totalSamples : 0;
    const auto settings = session.renderSettings();
    const auto rendered = session.renderedCuesFor (timeline, settings).value_or (std::vector<GeneratedCue> {});

    const int32_t epoch = ++previewEpoch;
    thumbnail.clear();
    clickThumbnail.clear();
    session.beginPreviewLoad();

    jobs.launch (
        [this, alive = jobs.token(), file, epoch, analysisRate, analysisSamples, timeline, settings, rendered]
        {
            auto current = [this, &alive, epoch] { return alive->load() && previewEpoch.load() == epoch; };
            if (previewEpoch.load() != epoch)
                return;

            const auto layout = cueWavLayoutFor (file, analysisRate, analysisSamples);
            std::shared_ptr<const std::vector<int16_t>> loaded;
            std::shared_ptr<const CueTrack> track, click;
            juce::File clickWav;
            if (layout)
            {
                if (! preloadThumbnail (file, thumbnailCache, current))
                    return;
                if (previewEpoch.load() != epoch)
                    return;
                const auto cues = ! rendered.empty() ? rendered : generateCues (timeline, settings);
                track = matchingTrack (file, *layout, timeline, cues, settings, [&current] { return ! current(); });
                if (track == nullptr)
                    loaded = readCueWav (file, *layout, current);
                // A click of its own plays over the cues in the preview (placed, not stored),
                // and its WAV beside the cues' is shown under their waveform when it fits too.
                if (settings.click.enabled && ! settings.click.mixedIntoCues)
                {
                    click = CueTrack::buildClick (timeline, settings.click);
                    const auto clickFile = ProjectOutputPaths::clickWavFileBeside (file);
                    if (clickFile.existsAsFile() && cueWavLayoutFor (clickFile, analysisRate, analysisSamples))
                    {
                        if (! preloadThumbnail (clickFile, thumbnailCache, current))
                            return;
                        clickWav = clickFile;
                    }
                }
            }
            if (! current())
                return;

            // The completion also runs for a file that does not fit, so the loading ends.
            jobs.post (
                [this, alive, file, epoch, loaded, track, click, clickWav]
                {
                    if (! alive->load() || previewEpoch.load() != epoch)
                        return;
                    if (session.outputPath() != file.getFullPathName())
                        return;

                    const bool playable = loaded != nullptr || track != nullptr;
                    thumbnail.clear();
                    clickThumbnail.clear();
                    if (playable)
                    {
                        thumbnail.setSource (thumbnailSource (file));
                        if (clickWav != juce::File())
                            clickThumbnail.setSource (thumbnailSource (clickWav));
                    }

                    previewPlayer.install (track, loaded, click);

                    session.endPreviewLoad (playable && thumbnail.getTotalLength() > 0.0);
                });
        });
}

} // namespace tollbell
