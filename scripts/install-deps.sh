#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need, and only
# the ones dpkg reports missing, so a machine that has them all is left alone.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev
  libsdl2-dev
  libsndfile1-dev libflac-dev libvorbis-dev
  librtmidi-dev libjack-jackd2-dev jackd2  # MIDI input; a JACK server with the dummy driver in the tests
  nlohmann-json3-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool sox flac vorbis-tools python3-mido
  clang libclang-rt-14-dev
  shared-mime-info desktop-file-utils appstream librsvg2-bin groff-base  # packaging checks
  qt6-wayland  # a native Wayland client in a Wayland session, not through XWayland
  dpkg-dev lintian file python3-yaml  # the Debian package and its checks; the Flatpak manifest's test
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
