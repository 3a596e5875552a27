#!/usr/bin/env bash
# Installs the Debian packages that the build, the tools and the tests need.
# Idempotent: only packages that are missing are installed. Packages named as
# arguments are installed too (scripts/benchmark-peers.sh names its own).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source lv2-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev libcurl4-gnutls-dev
  libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev lilv-utils serdi
  clang libclang-rt-dev clang-format clang-tidy cppcheck
  xvfb xauth fonts-dejavu-core fontconfig desktop-file-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run as root to install them with apt-get" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
