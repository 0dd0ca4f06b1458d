// Reads the source tree: every include of src/ points down the layer table (the
// processor's createEditor being the one way up). No GUI, no threads.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (LayerRules, EveryIncludePointsDown)
{
    const juce::StringArray layers { "platform", "support", "locale", "timeline", "cues", "processor", "style", "preview", "editor" };
    const auto src = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("src");

    juce::StringArray upward;
    for (const auto& file : src.findChildFiles (juce::File::findFiles, true, "*.h;*.cpp"))
    {
        const auto layer = layers.indexOf (file.getRelativePathFrom (src).upToFirstOccurrenceOf ("/", false, false));
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
        {
            if (! line.startsWith ("#include \""))
                continue;
            const auto included = layers.indexOf (line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("/", false, false));
            const bool createEditor = file.getFileName() == "PluginProcessor.cpp" && line.contains ("editor/PluginEditor.h");
            if (layer >= 0 && included > layer && ! createEditor)
                upward.add (file.getRelativePathFrom (src) + ": " + line);
        }
    }
    EXPECT_TRUE (upward.isEmpty()) << upward.joinIntoString ("\n");
}
