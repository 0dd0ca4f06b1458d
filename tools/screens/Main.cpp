// tollbell_screens OUT_DIR [SCENE...]: renders the named scenes (all without a name) per
// theme, UI language and scale to PNG files and prints the files it wrote.
#include "Scenes.h"
#include "ToolUsage.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    using namespace tollbell;
    using namespace tollbell::screens;

    std::string usage = "usage: tollbell_screens OUT_DIR [SCENE...]\n"
                        "Renders the named scenes (every scene without a name) per theme, UI language and scale\n"
                        "to PNG files in OUT_DIR and prints the files it wrote.\nscenes:";
    for (const auto& scene : allScenes())
    {
        usage += ' ';
        usage += scene.name.toStdString();
    }
    usage += "\n";
    if (tools::answeredHelpOrVersion (argc, argv, "tollbell_screens", usage.c_str()))
        return 0;
    if (argc < 2)
    {
        std::cerr << usage;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! out.createDirectory())
    {
        std::cerr << "tollbell_screens: cannot create " << out.getFullPathName() << "\n";
        return 1;
    }

    std::vector<const Scene*> chosen;
    for (int i = 2; i < argc; ++i)
    {
        const auto* scene = findScene (argv[i]);
        if (scene == nullptr)
        {
            std::cerr << "tollbell_screens: unknown scene " << argv[i] << "\n";
            return 2;
        }
        chosen.push_back (scene);
    }
    if (chosen.empty())
        for (const auto& scene : allScenes())
            chosen.push_back (&scene);

    juce::PNGImageFormat png;
    for (const auto* scene : chosen)
        for (auto theme : { BarReadingMode::Standard, BarReadingMode::Tactical })
            for (auto language : { Language::English, Language::Chinese })
                for (float scale : { 1.0f, 2.0f })
                {
                    const auto file = out.getChildFile (fileNameFor (*scene, theme, language, scale));
                    file.deleteFile();
                    juce::FileOutputStream stream (file);
                    if (! stream.openedOk() || ! png.writeImageToStream (render (*scene, theme, language, scale), stream))
                    {
                        std::cerr << "tollbell_screens: cannot write " << file.getFullPathName() << "\n";
                        return 1;
                    }
                    std::cout << file.getFullPathName() << "\n";
                }
    return 0;
}
