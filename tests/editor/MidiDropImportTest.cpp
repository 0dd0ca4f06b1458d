// Dropping a MIDI file on the editor: what is accepted, the replace question, the export
// notice, the parse in the background and what a failed import leaves. Message thread with
// real dialogs, under Xvfb.
#include "editor/PluginEditor.h"
#include "support/DialogDriver.h"
#include "support/MidiFixtures.h"
#include "support/RecordingRig.h"
#include "support/ScopedUiLanguage.h"
#include "support/UserPreferences.h"

#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tollbell;
using namespace tollbell::test;

namespace
{
// Every drop in these tests starts from a copy of this song, and each import that succeeds is
// expected to turn it into a 21-bar timeline.
const juce::File exampleSong = juce::File (TOLLBELL_SOURCE_DIR).getChildFile ("examples/example-song.mid");

// Gives each test its own scratch directory, so the links, FIFO and subfolders a test makes inside
// it are removed together by the recursive delete in the destructor.
struct DropFolder
{
    juce::TemporaryFile folder;
    DropFolder() { folder.getFile().createDirectory(); }
    ~DropFolder() { folder.getFile().deleteRecursively(); }

    // Creates or overwrites a file in the scratch directory; an empty block still yields an
    // existing zero-length file, which the "an empty file" case relies on.
    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto file = folder.getFile().getChildFile (name);
        if (bytes.isEmpty())
            file.create(); // writing no data would delete the file
        else
            file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
    // Copies the example song's bytes under any name, so a test can use "SONG.MIDI" or delete its
    // copy without touching the source file.
    juce::File copySong (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        exampleSong.loadFileAsData (bytes);
        return write (name, bytes);
    }
};

// Prepares the processor at 48 kHz with 512-sample blocks before the editor is created, so the
// editor always sees a prepared processor.
struct EditorUnderTest
{
    explicit EditorUnderTest (HostKind kind = HostKind::Generic)
        : processor (kind)
    {
        processor.prepareToPlay (48000.0, 512);
        base.reset (processor.createEditor());
    }

    // The cast assumes createEditor returns this editor type; every test reaches the editor
    // through here.
    TollbellAudioProcessorEditor& editor() { return static_cast<TollbellAudioProcessorEditor&> (*base); }

    // Hovers, then drops, as the host's drag and drop would.
    void drop (const juce::StringArray& files)
    {
        // Enter, move and drop in the same order a host sends them, so any hover state the editor
        // keeps is set up before the drop.
        editor().fileDragEnter (files, 10, 10);
        editor().fileDragMove (files, 20, 20);
        editor().filesDropped (files, 20, 20);
    }

    // A state only counts once the import flow has finished and the busy overlay is hidden, so a
    // Ready state reached while the editor is still winding down does not end the wait early; the
    // default wait is 20 seconds.
    bool waitForState (WorkflowState state, int timeoutMs = 20000)
    {
        return pumpUntil (
            [&]
            {
                return processor.getWorkflowSnapshot().state == state && ! editor().isMidiImportActive()
                       && ! widget<GeneratingOverlay> (editor(), "busyOverlay").isVisible();
            },
            timeoutMs);
    }

    // Declared before base, so base and its editor are destroyed first and the editor never
    // outlives the processor it calls into.
    TollbellAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> base;
};

// Loading before setting keeps the other stored preferences in the save; the flag lives in the
// preferences file, so each test sets it before building its editor.
void setNoticeSuppressed (bool suppressed)
{
    auto& prefs = UserPreferences::instance();
    prefs.load();
    prefs.suppressMidiTimelineImportWarning = suppressed;
    prefs.save();
}
} // namespace

TEST (MidiDrop, OnlyExistingMidiFilesAreTaken)
{
    DropFolder drop;
    const auto capitals = drop.copySong ("SONG.MIDI");
    const auto wav = drop.write ("take.wav", juce::MemoryBlock (16));
    // A directory whose name ends in .mid, to check that the name alone is not enough.
    const auto folder = drop.folder.getFile().getChildFile ("folder.mid");
    folder.createDirectory();
    // Only a path: the file is never created.
    const auto missing = drop.folder.getFile().getChildFile ("gone.mid").getFullPathName();

    struct Case
    {
        juce::StringArray files;
        juce::File taken;
    };
    // Each case pairs the dropped paths with the file expected to be taken; a default File means
    // nothing is taken, including for a relative path and an empty list.
    const Case cases[] = {
        { { capitals.getFullPathName() }, capitals },                        // the extension ignores case
        { { wav.getFullPathName(), capitals.getFullPathName() }, capitals }, // other files are passed over
        { { folder.getFullPathName() }, {} },                                // a folder is not a file
        { { missing }, {} },
        { { wav.getFullPathName() }, {} },
        { { "relative.mid" }, {} },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (" | "));
        // containsMidiFile must agree with firstMidiFile: true exactly when a file is taken.
        EXPECT_EQ (MidiImportFlow::containsMidiFile (c.files), c.taken != juce::File());
        EXPECT_EQ (MidiImportFlow::firstMidiFile (c.files), c.taken);
    }
}

TEST (MidiDrop, TheNoticeIsShownUntilTheUserDismissesItForGood)
{
    // English text is needed because the dialog messages are compared word for word.
    EnglishUi english;
    setNoticeSuppressed (false);
    EditorUnderTest t;
    DropFolder drop;
    const auto song = drop.copySong ("song.mid");

    // The overlay shows while a MIDI file hovers and goes when it leaves.
    t.editor().fileDragEnter ({ song.getFullPathName() }, 5, 5);
    EXPECT_TRUE (t.editor().isDropOverlayShown());
    EXPECT_TRUE (widget<MidiDropOverlay> (t.editor(), "dropOverlay").isVisible());
    t.editor().fileDragExit ({ song.getFullPathName() });
    EXPECT_FALSE (widget<MidiDropOverlay> (t.editor(), "dropOverlay").isVisible());

    // First drop: the notice; the parse runs meanwhile, and the import waits for the answer.
    t.drop ({ song.getFullPathName() });
    EXPECT_FALSE (widget<MidiDropOverlay> (t.editor(), "dropOverlay").isVisible());
    EXPECT_TRUE (waitForDialogMessage().startsWith ("For best results, export project MIDI"));
    ASSERT_TRUE (settle (t.processor)); // the parse has finished
    // The parsed timeline is not applied while the notice is still unanswered.
    EXPECT_FALSE (t.processor.getAnalysis().timeline.isValid());
    EXPECT_TRUE (widget<GeneratingOverlay> (t.editor(), "busyOverlay").isVisible());
    // This answer leaves the notice switched off, which the lines after it check in memory and
    // again after reloading the preferences file.
    ASSERT_TRUE (answerDialog ("Continue Import", true));
    ASSERT_TRUE (t.waitForState (WorkflowState::Ready));
    // 21 bars is what the example song yields.
    EXPECT_EQ (t.processor.getAnalysis().timeline.totalBars, 21);
    EXPECT_TRUE (UserPreferences::instance().suppressMidiTimelineImportWarning);
    UserPreferences::instance().load(); // and it is in the file
    EXPECT_TRUE (UserPreferences::instance().suppressMidiTimelineImportWarning);

    // Next drop onto a session with a timeline: the replace question, then no notice.
    t.drop ({ song.getFullPathName() });
    EXPECT_TRUE (waitForDialogMessage().startsWith ("Timeline data already exists."));
    ASSERT_TRUE (answerDialog ("Import"));
    // A second generation start shows that the replace answer led to a new import.
    ASSERT_TRUE (pumpUntil ([&] { return t.processor.getGenerationStartedCount() == 2; }));
    EXPECT_TRUE (t.waitForState (WorkflowState::Ready));
    EXPECT_TRUE (noDialogOpen());
}

TEST (MidiDrop, CancellingChangesNothing)
{
    EnglishUi english;
    setNoticeSuppressed (false);
    EditorUnderTest t;
    DropFolder drop;
    const auto song = drop.copySong ("song.mid");

    // Cancelling the notice after the parse finished drops the parsed timeline.
    t.drop ({ song.getFullPathName() });
    // A non-empty message shows that the notice is open.
    ASSERT_FALSE (waitForDialogMessage().isEmpty());
    ASSERT_TRUE (settle (t.processor));
    ASSERT_TRUE (answerDialog ("Cancel"));
    ASSERT_TRUE (pumpUntil ([&] { return ! widget<GeneratingOverlay> (t.editor(), "busyOverlay").isVisible(); }, 3000));
    ASSERT_TRUE (settle (t.processor));
    EXPECT_FALSE (t.processor.getAnalysis().timeline.isValid());
    EXPECT_EQ (t.processor.getWorkflowSnapshot().state, WorkflowState::Idle);
    // Cancelling before any import leaves the session Idle, with no generation ever started.
    EXPECT_EQ (t.processor.getGenerationStartedCount(), 0);

    // With a timeline, Cancel in the replace question keeps it and its output.
    setNoticeSuppressed (true);
    t.drop ({ song.getFullPathName() });
    ASSERT_TRUE (t.waitForState (WorkflowState::Ready));
    const auto before = t.processor.getWorkflowSnapshot();
    // This drop meets an existing timeline, so it asks the replace question, which the next line
    // cancels.
    t.drop ({ song.getFullPathName() });
    ASSERT_TRUE (answerDialog ("Cancel"));
    ASSERT_TRUE (settle (t.processor));
    EXPECT_EQ (t.processor.getWorkflowSnapshot().state, WorkflowState::Ready);
    EXPECT_EQ (t.processor.getWorkflowSnapshot().outputWav, before.outputWav);
    EXPECT_TRUE (juce::File (before.outputWav).existsAsFile());
}

TEST (MidiDrop, WhatIsNotOneReadableMidiFileSaysSoAndKeepsTheSession)
{
    EnglishUi english;
    setNoticeSuppressed (true);
    EditorUnderTest t;
    DropFolder drop;
    // A Ready session comes first, so every bad drop below goes through the replace question and
    // must leave that session as it was.
    t.drop ({ drop.copySong ("song.mid").getFullPathName() });
    ASSERT_TRUE (t.waitForState (WorkflowState::Ready));
    const auto before = t.processor.getWorkflowSnapshot();
    const auto analysisBefore = t.processor.getAnalysis();

    juce::MemoryBlock song;
    exampleSong.loadFileAsData (song);
    // 64 zeroed bytes with a RIFF header, giving a WAV-like file under a .mid name.
    juce::MemoryBlock wav (64, true);
    wav.copyFrom ("RIFF", 0, 4);
    const auto vanishing = drop.copySong ("vanishing.mid");
    // What a .mid name may stand for besides a file: a device, a pipe nobody writes to.
    const auto zero = drop.folder.getFile().getChildFile ("zero.mid");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto fifo = drop.folder.getFile().getChildFile ("fifo.mid");
    // Nothing ever opens the FIFO for writing, so the import has to reject it with a message
    // rather than read from it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* what;
        juce::File file;
        const char* message;
    };
    // Each case expects this exact error text in the dialog that follows the replace question.
    const Case cases[] = {
        { "a WAV named .mid", drop.write ("take.mid", wav), "Invalid MIDI file format" },
        { "a truncated file", drop.write ("cut.mid", juce::MemoryBlock (song.getData(), 30)), "Invalid MIDI file format" },
        { "an empty file", drop.write ("empty.mid", {}), "Invalid MIDI file format" },
        { "a file removed after hovering", vanishing, "MIDI file not found" },
        { "/dev/zero behind a .mid link", zero, "\"zero.mid\" is not a file that can be read (a device, a pipe or a folder); choose a MIDI file" },
        { "a FIFO", fifo, "\"fifo.mid\" is not a file that can be read (a device, a pipe or a folder); choose a MIDI file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::StringArray files { c.file.getFullPathName() };
        t.editor().fileDragEnter (files, 5, 5);
        // The file exists while it hovers and is gone by the time it is dropped.
        if (c.file == vanishing)
            vanishing.deleteFile();
        t.editor().filesDropped (files, 5, 5);
        // The replace question comes before the file is read, so it appears even for files that
        // turn out to be bad.
        EXPECT_TRUE (waitForDialogMessage().startsWith ("Timeline data already exists."));
        ASSERT_TRUE (answerDialog ("Import"));
        EXPECT_EQ (waitForDialogMessage(), c.message);
        ASSERT_TRUE (answerDialog ("Dismiss"));
        ASSERT_TRUE (settle (t.processor));

        const auto after = t.processor.getWorkflowSnapshot();
        EXPECT_EQ (after.state, WorkflowState::Ready);
        EXPECT_EQ (after.outputWav, before.outputWav);
        EXPECT_TRUE (juce::File (before.outputWav).existsAsFile());
        // The timeline must equal the one from before the failed drop, not just still be valid.
        EXPECT_EQ (t.processor.getAnalysis().timeline, analysisBefore.timeline);
        EXPECT_FALSE (widget<GeneratingOverlay> (t.editor(), "busyOverlay").isVisible());
    }
}

TEST (MidiDrop, ADropWhileAPassRecordsEndsThePassAndImports)
{
    EnglishUi english;
    setNoticeSuppressed (true);
    // The Cubase rig plays a simulated 8-bar project from its start to the start of its second
    // bar, so a recording pass is active before the drop.
    Rig rig (HostKind::Cubase);
    std::unique_ptr<juce::AudioProcessorEditor> base (rig.processor.createEditor());
    auto& editor = static_cast<TollbellAudioProcessorEditor&> (*base);
    SimulatedProject project;
    project.bars = 8;
    const TransportSimulator sim (project, 512);
    play (rig.processor, rig.head, sim, 0, sim.trueBarStarts()[1], &rig.now);
    ASSERT_TRUE (rig.processor.isRecordingPassActive());

    DropFolder drop;
    editor.filesDropped ({ drop.copySong ("song.mid").getFullPathName() }, 5, 5);
    // Checked straight after filesDropped with no pumping, so the pass ends within the drop call
    // itself.
    EXPECT_FALSE (rig.processor.isRecordingPassActive());
    // No dialog is answered here: the notice is off and the session has no timeline yet, so the
    // import goes straight ahead.
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAnalysis().timeline.totalBars == 21; }, 10000));
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getWorkflowSnapshot().state == WorkflowState::Ready; }, 20000));
}

TEST (MidiDrop, NoDropIsTakenWhileBusyOrOnTheSettingsPage)
{
    setNoticeSuppressed (true);
    EditorUnderTest t;
    DropFolder drop;
    const juce::StringArray files { drop.copySong ("song.mid").getFullPathName() };

    // On the settings page the editor refuses the drag, and a drop there neither shows the overlay
    // nor starts an import.
    widget<juce::TextButton> (t.editor(), "settingsTab").onClick();
    EXPECT_FALSE (t.editor().isInterestedInFileDrag (files));
    t.drop (files);
    EXPECT_FALSE (widget<MidiDropOverlay> (t.editor(), "dropOverlay").isVisible());
    EXPECT_FALSE (t.editor().isMidiImportActive());
    widget<juce::TextButton> (t.editor(), "workTab").onClick();
    EXPECT_TRUE (t.editor().isInterestedInFileDrag (files));

    t.drop (files); // starts an import; while it is busy a second drop is refused
    // Either flag passes, because by now the import may already have handed over to generation.
    EXPECT_TRUE (t.editor().isMidiImportActive() || t.processor.getWorkflowSnapshot().state == WorkflowState::Generating);
    EXPECT_FALSE (t.editor().isInterestedInFileDrag (files));
    ASSERT_TRUE (t.waitForState (WorkflowState::Ready));
    // The refused second drop started no generation of its own.
    EXPECT_EQ (t.processor.getGenerationStartedCount(), 1);

    // Closing the window mid-import leaves nothing calling into it.
    t.drop (files);
    EXPECT_TRUE (answerDialog ("Import"));
    t.base.reset();
    ASSERT_TRUE (settle (t.processor));
    // After the editor is destroyed mid-import, the processor must not stay in its async-suspended
    // state.
    EXPECT_FALSE (t.processor.isAsyncSuspended());
}
