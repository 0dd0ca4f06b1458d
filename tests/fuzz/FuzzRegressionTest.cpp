// The crafted inputs of fuzz/corpus/<entry point>/ through the fuzzers' own entry points,
// in the ordinary build: each must come back (ctest's time-out bounds it) without a
// crash or a sanitizer report. Message thread; no GUI.
#include "FuzzTargets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
const juce::File corpus = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("fuzz/corpus");

class FuzzRegression : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (FuzzRegression, EveryCraftedInputEndsInTheOrdinaryFailurePath)
{
    const auto entry = tollbell::fuzz::entryNamed (GetParam());
    ASSERT_NE (entry, nullptr);
    const auto inputs = corpus.getChildFile (GetParam()).findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (inputs.isEmpty()) << GetParam();
    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        SCOPED_TRACE (input.getFileName().toStdString());
        entry (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    }
}

INSTANTIATE_TEST_SUITE_P (EntryPoints, FuzzRegression,
                          ::testing::Values ("midi-import", "midi-import-at-rate", "speech-pack-container", "speech-pack-payload", "state-restore",
                                             "state-fields", "preferences", "update-preferences", "release-reply", "report-text", "command-line",
                                             "font-file", "midi-cues", "state-cues", "lv2-state-string", "host-positions", "import-then-close",
                                             "standalone-settings", "import-path", "timeline-walks"),
                          [] (const ::testing::TestParamInfo<const char*>& entry)
                          { return juce::String (entry.param).replace ("-", "_").toStdString(); });
