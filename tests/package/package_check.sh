#!/usr/bin/env bash
# Makes the Debian package from a built tree into a temporary folder, unpacks
# it there with dpkg-deb -x (nothing is installed) and checks it as a user's
# system would see it: every file in its place and nothing elsewhere, the
# control fields, a valid desktop entry, lilv finding the LV2 bundle, the host
# check loading the VST3 bundle and the tools running from /usr/bin.
#
# package_check.sh BUILD_DIR SOURCE_DIR HOST_CHECK LV2_URI VST3_BUNDLE LV2_BUNDLE
# (the two bundles as the build made them)
set -euo pipefail
build=$1
source_dir=$2
host_check=$3
uri=$4
built_vst3=$5
built_lv2=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = quorlax-dovrane_0.1.1_amd64.deb ] || fail "unexpected package file name $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorlax-dovrane ] || fail "Package is $(field Package)"
[ "$(field Version)" = 0.1.1 ] || fail "Version is $(field Version)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
depends=$(field Depends)
# Found by the packager's scan of the binaries, and named by hand for what
# JUCE opens at run time.
for needed in libc6 libstdc++6 libfreetype6 libasound2 \
  libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxrender1 fontconfig fonts-dejavu-core; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$needed" || fail "Depends lacks $needed: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"

# The file list: exactly these files and the bundles as they were built (a
# JUCE 8 VST3 bundle also holds a moduleinfo.json), and no other.
vst3="usr/lib/vst3/Quorlax Dovrane.vst3"
lv2="usr/lib/lv2/Quorlax Dovrane.lv2"
bundle_files() { (cd "$1" && find . -type f | sed "s|^\./|$2/|"); }
expected="usr/bin/dovrane-render
usr/bin/dovrane-snapshot
usr/bin/quorlax-dovrane
$(bundle_files "$built_vst3" "$vst3")
$(bundle_files "$built_lv2" "$lv2")
usr/share/applications/quorlax-dovrane.desktop
usr/share/doc/quorlax-dovrane/CHANGELOG.md
usr/share/doc/quorlax-dovrane/LICENSE
usr/share/doc/quorlax-dovrane/README.md
usr/share/doc/quorlax-dovrane/copyright
usr/share/icons/hicolor/256x256/apps/quorlax-dovrane.png"
found=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$(echo "$expected" | LC_ALL=C sort)" ]; then
  diff <(echo "$expected" | LC_ALL=C sort) <(echo "$found") >&2 || true
  fail "the package's files differ from the expected list (< expected, > found)"
fi
for needed in "$vst3/Contents/x86_64-linux/Quorlax Dovrane.so" "$lv2/libQuorlax Dovrane.so" "$lv2/manifest.ttl" \
  "$lv2/dsp.ttl"; do
  [ -f "$root/$needed" ] || fail "the package lacks $needed"
done
for program in dovrane-render dovrane-snapshot quorlax-dovrane; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
cmp -s "$root/usr/share/doc/quorlax-dovrane/LICENSE" "$source_dir/LICENSE" || fail "the shipped LICENSE differs"
grep -q '^License: GPL-3+$' "$root/usr/share/doc/quorlax-dovrane/copyright" || fail "copyright names no GPL-3+ licence"

# The icon is a square PNG.
icon="$root/usr/share/icons/hicolor/256x256/apps/quorlax-dovrane.png"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 1 0 0 0 1 0" ] || fail "the icon is not 256 x 256"

# The desktop entry starts the command the package installs, with its icon.
desktop="$root/usr/share/applications/quorlax-dovrane.desktop"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
fi
grep -qx 'Exec=quorlax-dovrane' "$desktop" || fail "the desktop entry does not start quorlax-dovrane"
grep -qx 'Icon=quorlax-dovrane' "$desktop" || fail "the desktop entry names another icon"

# lilv finds the unpacked LV2 bundle with its ports and parameters.
"$source_dir/tests/host/lv2info_check.sh" "$root/usr/lib/lv2" "$uri" || fail "lilv does not read the unpacked LV2 bundle"

# JUCE's VST3 hosting loads the unpacked bundle and runs audio through it.
DOVRANE_VST3_BUNDLE="$root/$vst3" QLX_SKIP_USER_DEFAULT=1 "$host_check" --gtest_filter='Vst3Host.*' \
  > "$work/host.log" 2>&1 || { cat "$work/host.log" >&2; fail "the host check does not load the unpacked VST3"; }

# The tools run from where the package puts them.
"$root/usr/bin/dovrane-render" --list-presets | grep -qx '  Forward Centre' || fail "the unpacked dovrane-render does not run"
"$root/usr/bin/dovrane-snapshot" --help | grep -q 'dovrane-snapshot' || fail "the unpacked dovrane-snapshot does not run"

echo "package check: $(basename "$deb"): $(echo "$found" | wc -l) files in place, LV2 read by lilv, VST3 loaded"
