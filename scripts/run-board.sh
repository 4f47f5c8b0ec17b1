#!/usr/bin/env bash
# Lays the demo board out in ./run-board with every program and starts the entry
# program there. What callers leave behind (USER.DAT, messages, logs) is kept from
# one run to the next; the programs are always the newly built ones.
#   scripts/run-board.sh [BUILD] [--lay-out]
# --lay-out stops once the board is laid out, without starting it. BOARD_DIR names
# another folder to lay it out in (a HOST.DEF already there is kept).
set -euo pipefail
build=${1:-build}
start=yes
[ "${2:-}" = "--lay-out" ] && start=no
top=$(cd "$(dirname "$0")/.." && pwd)
board=${BOARD_DIR:-$top/run-board}
if [ ! -x "$build/bin/WICK" ]; then
  echo "The board is not ready yet: the entry program WICK has not been built."
  exit 0
fi
mkdir -p "$board"
# The board's own files, unless the sysop has already changed them there.
(cd "$top/board" && find . -type f) | while read -r f; do
  mkdir -p "$board/$(dirname "$f")"
  [ -e "$board/$f" ] || cp "$top/board/$f" "$board/$f"
done
for d in FILES/GENERAL FILES/PROGRAMS FILES/TEXTS FILES/PICTURES FILES/UPLOADS FILES/MUSIC \
         FILES/PRIVATE INFO SCRIPT WORK MSGS NETMAIL; do
  mkdir -p "$board/$d"
done
cp -f "$build"/bin/* "$board/"
# A zip among the files to download, made from one of the texts.
if [ ! -e "$board/FILES/PROGRAMS/FILEAREA.ZIP" ] && command -v zip >/dev/null; then
  zip -q -j "$board/FILES/PROGRAMS/FILEAREA.ZIP" "$board/FILES/TEXTS/FILEAREA.TXT"
fi
# The board-list submissions hold the surveyed sysops' passwords.
chmod 600 "$board/WORK/BBS-SYS.TXT"
if [ -x "$top/scripts/build-kjv.sh" ] && [ ! -e "$board/SCRIPT/KJV.IDX" ]; then
  "$top/scripts/build-kjv.sh" "$board/SCRIPT" "$build"
fi
"$top/scripts/demo-messages.sh" "$board"
[ "$start" = yes ] || exit 0
cd "$board"
# Where callers come in, as the board's HOST.DEF says: its first telnet way in when the
# node manager serves it, else the caller's modem (the default without either).
line=$(sed -n 's/^[[:space:]]*[Ll][Ii][Ss][Tt][Ee][Nn][[:space:]]*=[[:space:]]*telnet[[:space:]]\+\([^[:space:];]*\).*/\1/p' \
       HOST.DEF 2>/dev/null | head -n 1 || true)
program=./NODES
if [ -z "$line" ] || [ ! -x ./NODES ]; then
  program=./WICK
  line=$(sed -n 's/^[[:space:]]*[Cc][Oo][Mm]1[[:space:]]*=[[:space:]]*modem[[:space:]]\+\([^[:space:];]*\).*/\1/p' \
         HOST.DEF 2>/dev/null | head -n 1 || true)
fi
line=${line:-127.0.0.1:2323}
echo "The board answers on $line: call it with  telnet ${line%:*} ${line##*:}"
# The sysop's console clears the screen as it starts: on a terminal, the line above
# stays a moment to be read first.
if [ -t 1 ]; then
  echo "The sysop's console follows in 5 seconds (X there ends the board)."
  sleep 5
fi
exec $program
