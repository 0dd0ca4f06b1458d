#!/bin/sh
# Runs a test command with HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR in a fresh
# temporary folder that is removed afterwards, and, where Xvfb is installed, on an X
# display of its own: tests that put windows on the screen, move the pointer or read the
# screen's pixels never see another test's windows. Suites that show nothing run without
# a display at all (starting one costs more than most of them take); DISPLAY is then
# unset, so such a test can never reach a real screen.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tollbell-test.XXXXXX") || exit 1
export HOME="$dir"
export XDG_CONFIG_HOME="$dir/.config"
export XDG_DOCUMENTS_DIR="$dir/Documents"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"

# The suites that need no display: the test's suite, from its --gtest_filter argument.
needs_display=1
for arg in "$@"; do
  case "$arg" in
    --gtest_filter=*)
      suite=${arg#--gtest_filter=}
      suite=${suite%%.*}
      case "$suite" in
        HostileInputDeathTest | DiagnosticLog | UpdateChecker | OutsideText | BoundedJson | HostileInput | LayerRules | \
          UiLocale | UiStrings | UserPreferences | PluginProcessor | Workflow | RecordingPass | LockOrder | PreviewPlayback | \
          StatePersistence | ProjectTimeline | AnalysisSnapshot | MidiTimelineImporter | BarTracker | HostProfile | \
          TimelineRecorder | CueGenerator | CuePreviewRows | SpeechPackReader | SpeechAssetLibrary | ProjectOutputPaths | \
          WavRenderer | CuePlacement | CueTrack | ShippedVoices | WavRendererEquivalence | CommandLine | Style | Fonts | \
          StatusDisplay | EditorDecisions | EditorLayout | PreviewPlayer | Session | GenerationService | OutputSlots | SectionVocabulary | BarStartFromSignature | \
          InstanceClose)
          needs_display=0
          ;;
      esac
      ;;
  esac
done
if [ $needs_display -eq 0 ]; then
  unset DISPLAY
fi

# A GUI test takes a free one of the displays the run shares (test-displays.sh; taken by
# making its "taken-<i>" folder, which only one process can make), else starts its own.
taken=""
own=""
if [ $needs_display -eq 1 ] && [ -n "${TOLLBELL_TEST_DISPLAYS:-}" ]; then
  for file in "$TOLLBELL_TEST_DISPLAYS"/display-*; do
    [ -s "$file" ] || continue
    i=${file##*/display-}
    if mkdir "$TOLLBELL_TEST_DISPLAYS/taken-$i" 2>/dev/null; then
      taken="$TOLLBELL_TEST_DISPLAYS/taken-$i"
      export DISPLAY=":$(head -n 1 "$file")"
      break
    fi
  done
fi
if [ $needs_display -eq 1 ] && [ -z "$taken" ] && [ -z "${TOLLBELL_SHARED_DISPLAY:-}" ]; then
  own="$dir/display"
  "$(dirname "$0")/test-displays.sh" start "$own" 1 >/dev/null
  if [ -s "$own/display-0" ]; then
    export DISPLAY=":$(head -n 1 "$own/display-0")"
  fi
fi

"$@"
status=$?
[ -n "$own" ] && "$(dirname "$0")/test-displays.sh" stop "$own"
[ -n "$taken" ] && rmdir "$taken"
rm -rf "$dir"
exit $status
