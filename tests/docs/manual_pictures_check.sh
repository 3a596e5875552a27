#!/usr/bin/env bash
# The manual's pictures and the script that makes them agree: every picture
# the manual shows is one that scripts/manual-pictures.sh makes, and each of
# them is in the repository. Usage: manual_pictures_check.sh PROJECT_FOLDER
set -euo pipefail
top=$1
manual=$top/docs/manual.md
made=$("$top/scripts/manual-pictures.sh" --list)
status=0

shown=$(grep -o '](manual/[^)]*)' "$manual" | sed 's/^](manual\///; s/)$//' | sort -u)
[ -n "$shown" ] || { echo "the manual shows no pictures" >&2; exit 1; }

for name in $shown; do
  if ! grep -qx -- "$name" <<< "$made"; then
    echo "the manual shows manual/$name, which scripts/manual-pictures.sh does not make" >&2
    status=1
  fi
  if [ ! -s "$top/docs/manual/$name" ]; then
    echo "the manual shows manual/$name, which is not in docs/manual" >&2
    status=1
  fi
done
grep -q '(docs/manual.md)' "$top/README.md" || { echo "the README does not link docs/manual.md" >&2; status=1; }
exit $status
