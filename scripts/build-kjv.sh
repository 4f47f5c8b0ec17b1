#!/usr/bin/env bash
# Builds the King James text for the board from Debian's bible-kjv package:
#   scripts/build-kjv.sh OUTDIR [BUILDDIR|BINDIR]
# writes OUTDIR/KJV.IDX, KJV1.RND (Old Testament) and KJV2.RND (New Testament).
# The second argument is the build folder or its bin folder, where the built
# scripture_build tool lies (default: build). The package is installed when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-kjv.sh OUTDIR [BUILDDIR|BINDIR]}
bin=${2:-$here/build}
tool=$bin/scripture_build
[ -x "$tool" ] || tool=$bin/bin/scripture_build
if [ ! -x "$tool" ]; then
  echo "build-kjv.sh: $tool is missing; build the board first" >&2
  exit 1
fi
if ! command -v bible >/dev/null 2>&1; then
  echo "installing bible-kjv"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends bible-kjv
fi
mkdir -p "$out"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
# One verse a line: abbreviation, chapter, ":", verse, a blank, the text.
bible -f Gen1:1-Rev22:21 >"$list"
lines=$(wc -l <"$list")
if [ "$lines" -ne 31102 ]; then
  echo "build-kjv.sh: bible printed $lines verses, not 31102" >&2
  exit 1
fi
"$tool" --code KJV --split-before 40 "$list" "$out"
