#!/usr/bin/env bash
# Parameter identifiers are written once, in the groups that declare them
# (source/engine/*Specs.h; the bands' identifier prefixes beside the band
# kinds in source/engine/Choices.h); everything else names a parameter
# through its declaration. Lists every other place in source/ and tools/
# where an identifier or a band's prefix appears as a quoted text, and exits
# non-zero when there is one. Tests may spell identifiers out.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The identifiers as the declarations make them, from the plain header.
cat > "$work/ids.cpp" <<'PROGRAM'
#include "engine/ParameterIds.h"
#include <cstdio>
#include <cstring>
int main (int, char** argv)
{
    if (std::strcmp (argv[1], "ids") == 0)
        for (const char* id : qlx::kParameterIds)
            std::printf ("\"%s\"\n", id);
    else
        for (const auto& band : qlx::kBandKindTexts)
            std::printf ("\"%s\"\n", band.idPrefix);
}
PROGRAM
"${CXX:-c++}" -std=c++17 -I "$here/source" "$work/ids.cpp" -o "$work/ids"
"$work/ids" ids > "$work/ids.txt"
"$work/ids" prefixes > "$work/prefixes.txt"

cd "$here"
# written_outside QUOTED_LIST ALLOWED_FILES_PATTERN
written_outside() {
  git ls-files 'source/*' 'tools/*' | grep -v -E "$2" | xargs grep -n -F -f "$1" || true
}
found=$(written_outside "$work/ids.txt" '^source/engine/[A-Za-z]*Specs\.h$'
  written_outside "$work/prefixes.txt" '^source/engine/([A-Za-z]*Specs|Choices)\.h$')
if [[ -n "$found" ]]; then
  echo "parameter identifiers written outside their declarations:"
  echo "$found"
  exit 1
fi
echo "identifier literals: none outside the declarations"
