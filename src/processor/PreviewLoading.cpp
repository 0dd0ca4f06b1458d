#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tollbell
{

namespace
{
constexpr int thumbnailSamplesPerPoint = 512;
constexpr int thumbnailPollMs = 20;
constexpr int thumbnailMaxPolls = 60002;

// Changes with the file's modification time, so a rewritten WAV gets a new thumbnail.
juce::int64 thumbnailHash (const juce::File& file)
{
    return juce::FileInputSource (file, true).hashCode();
}

std::unique_ptr<juce::AudioBuffer<float>> readWholeFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (! stream->openedOk())
            continue;
        // On failure the stream stays ours (and is discarded here); on success the reader owns it.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false));
        if (reader == nullptr)
            continue;
        stream.release();

        const auto length = reader->lengthInSamples;
        if (length < 1 || length > std::numeric_limits<int>::max())
            return nullptr;
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader->numChannels), static_cast<int> (length));
        reader->read (buffer.get(), 0, static_cast<int> (length), 0, true, true);
        return buffer;
    }
    return nullptr;
}
} // namespace

void TollbellAudioProcessor::loadPreviewFromOutput()
{
    if (! asyncAlive->load())
        return;

    juce::String path;
    {
        const juce::ScopedLock sl (stateLock);
        path = workflow.outputWav;
    }
    const juce::File file (path);
    if (path.isEmpty() || ! file.existsAsFile())
        return;

    const int32_t epoch = ++previewEpoch;
    thumbnail.clear();
    {
        const juce::ScopedLock sl (stateLock);
        workflow.waveformReady = false;
        workflow.previewLoading = true;
        ++workflow.outputRevision;
    }
    const auto hash = thumbnailHash (file);

    launchTracked ([this, alive = asyncAlive, file, hash, epoch]
    {
        auto current = [this, &alive, epoch] { return alive->load() && previewEpoch.load() == epoch; };
        if (previewEpoch.load() != epoch)
            return;

        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            juce::AudioThumbnailCache privateCache (1);
            juce::AudioThumbnail privateThumbnail (thumbnailSamplesPerPoint, formats, privateCache);
            if (file.existsAsFile() && privateThumbnail.setSource (new juce::FileInputSource (file)))
            {
                for (int polls = 0; ! privateThumbnail.isFullyLoaded() && polls < thumbnailMaxPolls; ++polls)
                {
                    if (! current())
                        return;
                    juce::Thread::sleep (thumbnailPollMs);
                }
                if (current() && privateThumbnail.isFullyLoaded())
                    thumbnailCache.storeThumb (privateThumbnail, hash);
            }
        }
        if (previewEpoch.load() != epoch)
            return;

        std::shared_ptr<juce::AudioBuffer<float>> loaded = readWholeFile (file);
        if (! current())
            return;

        postAsync ([this, alive, file, epoch, loaded]
        {
            if (! alive->load() || previewEpoch.load() != epoch)
                return;
            {
                const juce::ScopedLock sl (stateLock);
                if (workflow.outputWav != file.getFullPathName())
                    return;
            }

            thumbnail.clear();
            thumbnail.setSource (new juce::FileInputSource (file));

            auto copy = loaded != nullptr ? std::make_unique<juce::AudioBuffer<float>> (*loaded) : nullptr;
            {
                const juce::ScopedLock sl (previewLock);
                std::swap (previewBuffer, copy);
                previewReady = previewBuffer != nullptr;
            }
            copy.reset(); // the old buffer is released here, outside the lock

            const juce::ScopedLock sl (stateLock);
            workflow.previewLoading = false;
            workflow.waveformReady = thumbnail.getTotalLength() > 0.0;
            ++workflow.outputRevision;
        });
    });
}

} // namespace tollbell
