// tollbell_screens OUT_DIR [SCENE...]: renders the named scenes (all without a name) per
// theme, UI language and scale to PNG files and prints the files it wrote.
#include "Scenes.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    using namespace tollbell;
    using namespace tollbell::screens;

    if (argc < 2)
    {
        std::cerr << "usage: tollbell_screens OUT_DIR [SCENE...]\nscenes:";
        for (const auto& scene : allScenes())
            std::cerr << " " << scene.name;
        std::cerr << "\n";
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
