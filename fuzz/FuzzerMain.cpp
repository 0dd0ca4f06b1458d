// One libFuzzer program per entry point: TOLLBELL_FUZZ_ENTRY names its corpus folder.
#include "FuzzTargets.h"

#include "cues/SpeechPackReader.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never the real user's folders: HOME and the XDG folders in a fresh temporary one.
    static const auto home = juce::File::createTempFile ("tollbell-fuzz-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    // Never shut down: at exit the static list of objects deleted at shutdown can already be
    // gone (it is made after this function's statics when the font list is first used), and
    // shutting down then frees it twice.
    juce::initialiseJuce_GUI();
    // The shipped voices are read once per process, here: under the sanitizers that first
    // read takes seconds, and an input that happened to come first would be taken for slow.
    tollbell::SpeechPackReader::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto entry = tollbell::fuzz::entryNamed (TOLLBELL_FUZZ_ENTRY);
    entry (data, size);
    return 0;
}
