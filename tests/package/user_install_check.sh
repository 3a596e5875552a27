#!/usr/bin/env bash
# Installs a built tree for one user, into a temporary home folder, as the
# README says (cmake --install BUILD --prefix ~/.local), and checks that the
# plug-ins land where one user's hosts look (~/.vst3, ~/.lv2) and the
# commands in ~/.local/bin, with nothing under ~/.local/lib, where no host
# scans. A second install over the first replaces the bundles whole.
#
# user_install_check.sh BUILD_DIR
set -euo pipefail
build=$1

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
fail() { echo "user install check: $*" >&2; (cd "$home" && find . | sort) >&2; exit 1; }

cmake --install "$build" --prefix "$home/.local" > "$home/install.log" 2>&1 \
  || { cat "$home/install.log" >&2; fail "cmake --install failed"; }

[ -f "$home/.vst3/Quorlax Dovrane.vst3/Contents/x86_64-linux/Quorlax Dovrane.so" ] || fail "no VST3 bundle in ~/.vst3"
[ -f "$home/.lv2/Quorlax Dovrane.lv2/manifest.ttl" ] || fail "no LV2 bundle in ~/.lv2"
for program in dovrane-render dovrane-snapshot quorlax-dovrane; do
  [ -x "$home/.local/bin/$program" ] || fail "no $program in ~/.local/bin"
done
[ -f "$home/.local/share/applications/quorlax-dovrane.desktop" ] || fail "no desktop entry"
[ -f "$home/.local/share/icons/hicolor/256x256/apps/quorlax-dovrane.png" ] || fail "no icon"
[ ! -e "$home/.local/lib" ] || fail "something was installed under ~/.local/lib"

# A file left in a bundle by an older install does not survive a new one.
touch "$home/.lv2/Quorlax Dovrane.lv2/stale.ttl"
cmake --install "$build" --prefix "$home/.local" > "$home/install.log" 2>&1 \
  || { cat "$home/install.log" >&2; fail "the second cmake --install failed"; }
[ ! -e "$home/.lv2/Quorlax Dovrane.lv2/stale.ttl" ] || fail "a stale file stayed in the LV2 bundle"
[ -f "$home/.lv2/Quorlax Dovrane.lv2/manifest.ttl" ] || fail "no LV2 bundle after the second install"

echo "user install check: bundles in ~/.vst3 and ~/.lv2, commands in ~/.local/bin"
