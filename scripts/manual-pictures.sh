#!/usr/bin/env bash
# Makes every picture of docs/manual.md: the editor through dovrane-snapshot
# and the signal-flow diagram through Graphviz. Run it again whenever the
# editor changes. Usage:
#   scripts/manual-pictures.sh           build what is needed and write the pictures
#   scripts/manual-pictures.sh --list    print the names of the pictures it makes
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$here/docs/manual

# name | dovrane-snapshot options (a sound with the demo playing, unless a
# menu or panel is what the picture is about)
demo='--preset "Forward Centre" --demo-seconds 6'
pictures=(
  "front.png|$demo"
  "front-day.png|--lighting day $demo"
  "flat-day.png|--view flat --lighting day $demo"
  "folded.png|--presentation folded $demo"
  "twinvu.png|--presentation twinvu $demo"
  "twinvu-day.png|--presentation twinvu --lighting day $demo"
  "spectrum.png|--analysis spectrum $demo"
  "scale-50.png|--scale 50 $demo"
  "host-size.png|--size 1000x1300 $demo"
  "preset-menu.png|--open preset-menu"
  "quality-menu.png|--open quality-menu"
  "scale-menu.png|--open scale-menu"
  "letter-menu.png|--open letter-menu"
  "gain-panel.png|--open gain-panel $demo"
  "gain-panel-day.png|--open gain-panel --lighting day $demo"
  "settings.png|--open settings"
)
diagrams=(signal-flow.svg)

if [ "${1:-}" = --list ]; then
  for entry in "${pictures[@]}"; do echo "${entry%%|*}"; done
  printf '%s\n' "${diagrams[@]}"
  exit 0
fi

source "$here/scripts/common.sh"
if ! command -v dot > /dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "manual-pictures: Graphviz (dot) is missing; install the Debian package graphviz" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends graphviz
fi

build=${DOVRANE_BUILD_DIR:-$here/build}
configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target dovrane-snapshot

mkdir -p "$out"
for entry in "${pictures[@]}"; do
  name=${entry%%|*}
  eval "options=(${entry#*|})"
  with_display "$build/dovrane-snapshot" "${options[@]}" "$out/$name"
done
dot -Tsvg "$out/signal-flow.dot" -o "$out/signal-flow.svg"
echo "manual-pictures: wrote ${#pictures[@]} pictures and ${#diagrams[@]} diagram into $out"
