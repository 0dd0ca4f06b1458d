#!/usr/bin/env bash
# Installs every Debian package that building, testing and the tools need, plus any
# package named on the command line (scripts/fuzz.sh asks for clang's).
# Idempotent: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang-format
  juce-modules-source
  libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst-dev
  libxcomposite-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libgl-dev rapidjson-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  fonts-inter fonts-noto-cjk fonts-wqy-microhei fonts-droid-fallback fonts-dejavu-core
  espeak-ng flite sox
  lilv-utils python3
  ardour
  "$@"
)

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
