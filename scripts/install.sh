#!/usr/bin/env bash
# Installs what scripts/build.sh built, for this user or system-wide.
#   scripts/install.sh                  the VST3 into ~/.vst3, the LV2 into ~/.lv2, `tollbell` and the
#                                       Standalone (`Tollbell`) into ~/.local/bin
#   scripts/install.sh --prefix DIR     the VST3 into DIR/lib/vst3, the LV2 into DIR/lib/lv2, the
#                                       programs into DIR/bin (DIR=/usr/local: for every user; run as root)
# The programs live in <lib>/tollbell beside their voices (Resources/speech.pak); the
# commands in bin start them there. Installing again replaces what an earlier install put.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }
prefix=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { usage >&2; exit 2; }; prefix=$2; shift 2 ;;
    --help | -h) usage; exit 0 ;;
    *) echo "install.sh: unknown argument: $1" >&2; usage >&2; exit 2 ;;
  esac
done

BUILD_DIR="${TOLLBELL_BUILD_DIR:-build}"
artefacts="$BUILD_DIR/Tollbell_artefacts/Release"
for built in "$artefacts/VST3/Tollbell.vst3" "$artefacts/LV2/Tollbell.lv2" "$artefacts/Standalone/Tollbell" "$BUILD_DIR/bin/tollbell" \
  "$BUILD_DIR/Resources/speech.pak"; do
  [ -e "$built" ] || { echo "install.sh: $built is missing: build first (scripts/build.sh or scripts/run.sh)" >&2; exit 1; }
done

if [ -n "$prefix" ]; then
  vst3="$prefix/lib/vst3" lv2="$prefix/lib/lv2" bin="$prefix/bin" lib="$prefix/lib/tollbell"
else
  vst3="$HOME/.vst3" lv2="$HOME/.lv2" bin="$HOME/.local/bin" lib="$HOME/.local/lib/tollbell"
fi

for folder in "$vst3" "$lv2" "$bin" "$lib/Resources"; do
  if ! mkdir -p -- "$folder" 2>/dev/null || [ ! -w "$folder" ]; then
    echo "install.sh: cannot write to $folder: choose a prefix you may write to (or run as root for a system prefix)" >&2
    exit 1
  fi
done
rm -rf "$vst3/Tollbell.vst3" "$lv2/Tollbell.lv2"
cp -R "$artefacts/VST3/Tollbell.vst3" "$vst3/"
cp -R "$artefacts/LV2/Tollbell.lv2" "$lv2/"
install -m 755 "$BUILD_DIR/bin/tollbell" "$artefacts/Standalone/Tollbell" "$lib/"
install -m 644 "$BUILD_DIR/Resources/speech.pak" "$lib/Resources/"
# The commands find the programs from where they stand (bin/../lib/tollbell, with either
# layout), so nothing of the prefix is ever written into a script.
for program in tollbell Tollbell; do
  cat > "$bin/$program" <<EOF
#!/bin/sh
here=\$(dirname "\$(readlink -f "\$0")")
exec "\$here/../lib/tollbell/$program" "\$@"
EOF
  chmod 755 "$bin/$program"
done

echo "VST3:       $vst3/Tollbell.vst3"
echo "LV2:        $lv2/Tollbell.lv2"
echo "programs:   $bin/tollbell, $bin/Tollbell (the Standalone)"
case ":$PATH:" in *":$bin:"*) ;; *) echo "($bin is not on your PATH: add it to run tollbell by name)" ;; esac
