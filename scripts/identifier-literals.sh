#!/usr/bin/env bash
# Parameter identifiers are written once, in the groups that declare them
# (source/engine/*Specs.h); everything else names a parameter through its
# declaration. Lists every other place in source/ and tools/ where an
# identifier, or a band's identifier prefix, appears as a quoted text, and
# exits non-zero when there is one. Tests may spell identifiers out.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The identifiers as the declarations make them, from the plain header.
cat > "$work/ids.cpp" <<'PROGRAM'
#include "engine/ParameterIds.h"
#include <cstdio>
int main()
{
    for (const char* id : qlx::kParameterIds)
        std::printf ("%s\n", id);
    for (const auto& band : qlx::kBandFigures)
        std::printf ("%s\n", band.prefix);
}
PROGRAM
"${CXX:-c++}" -std=c++17 -I "$here/source" "$work/ids.cpp" -o "$work/ids"
"$work/ids" | sed 's/.*/"&"/' > "$work/quoted"

cd "$here"
found=$(git ls-files 'source/*' 'tools/*' | grep -v -E '^source/engine/[A-Za-z]*Specs\.h$' |
  xargs grep -n -F -f "$work/quoted" || true)
if [[ -n "$found" ]]; then
  echo "parameter identifiers written outside their declarations:"
  echo "$found"
  exit 1
fi
echo "identifier literals: none outside the declarations"
