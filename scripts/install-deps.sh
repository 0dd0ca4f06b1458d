#!/usr/bin/env bash
# Installs the Debian packages that building and the main job need; with --test also the
# ones only the tests, benchmarks and checks need (GoogleTest, Google Benchmark, a virtual
# X display, clang-format, lilv's tools, GTK3 and Qt 5 drag sources driven by xdotool,
# Ardour as the real host). Any other argument is a
# further package to install (scripts/fuzz.sh asks for clang's).
# Idempotent: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source
  libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst-dev
  libxcomposite-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libgl-dev rapidjson-dev
  fonts-inter fonts-noto-cjk fonts-wqy-microhei fonts-droid-fallback fonts-dejavu-core
  espeak-ng flite sox
  librubberband-dev
)
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang-format
  xvfb xauth
  lilv-utils python3
  python3-gi gir1.2-gtk-3.0 python3-pyqt5 xdotool
  ardour
)

for arg in "$@"; do
  if [ "$arg" = --test ]; then
    PACKAGES+=("${TEST_PACKAGES[@]}")
  else
    PACKAGES+=("$arg")
  fi
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
