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
          StatusDisplay | EditorDecisions | EditorLayout | PreviewPlayer | Session | GenerationService | OutputSlots | SectionVocabulary)
          needs_display=0
          ;;
      esac
      ;;
  esac
done
if [ $needs_display -eq 0 ]; then
  unset DISPLAY
fi

# ctest hands a running test one of the shared displays (test-displays.sh) when it runs
# with the resource file scripts/test.sh gives it: "id:<i>,slots:1".
if [ $needs_display -eq 1 ] && [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAY:-}" ] && [ -n "${TOLLBELL_TEST_DISPLAYS:-}" ]; then
  id=${CTEST_RESOURCE_GROUP_0_DISPLAY#id:}
  id=${id%%,*}
  if [ -s "$TOLLBELL_TEST_DISPLAYS/display-$id" ]; then
    export DISPLAY=":$(head -n 1 "$TOLLBELL_TEST_DISPLAYS/display-$id")"
    TOLLBELL_SHARED_DISPLAY=1
  fi
fi

server=""
if [ $needs_display -eq 1 ] && command -v Xvfb >/dev/null 2>&1 && [ -z "${TOLLBELL_SHARED_DISPLAY:-}" ]; then
  # The server writes its display number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  server=$!
  tries=0
  while [ ! -s "$dir/display" ] && [ $tries -lt 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
  done
  if [ -s "$dir/display" ]; then
    export DISPLAY=":$(head -n 1 "$dir/display")"
  else
    kill "$server" 2>/dev/null
    server=""
  fi
fi

"$@"
status=$?
if [ -n "$server" ]; then
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
fi
rm -rf "$dir"
exit $status
