#!/usr/bin/env bash
# Writes the demo board's first messages with the sysop's tool: a few public
# messages in the bases of MESSAGES.DEF, made once, the first time the board is
# laid out (a board that already has messages keeps them).
set -euo pipefail
board=$1
msgbase="$board/msgbase"
msgs="$board/MSGS"
[ -e "$msgs/GENERAL.MSG" ] && exit 0
post() {  # STEM LEVEL[,RESTRICTION] FROM TO SUBJECT, the text on standard input
  "$msgbase" "$msgs" post "$@" "$board/NETMAIL" >/dev/null
}
post GENERAL 0 "JOHN SYSOP,1" "*ALL*" "Welcome to the Lamplit board" <<'TEXT'
Welcome, and thank you for calling!
This is the general base: news of the board and anything on your heart.
Press R at the message menu and type * to read what is new since your last call.
TEXT
post GENERAL 0 "MARY WATSON,2" "*ALL*" "Bible study on Thursday" <<'TEXT'
Our Thursday study starts again next week with the letter to the Philippians.
Everyone is welcome; bring a friend.
TEXT
post GENERAL 0 "PETER HILL,3" "*ALL*" "Re: Bible study on Thursday" <<'TEXT'
Count me in. Shall I bring the coffee?
TEXT
post PRAYER 1 "MARY WATSON,2" "*ALL*" "For the Miller family" <<'TEXT'
Please pray for the Miller family, whose father is in hospital this week.
TEXT
post MENS 1,Y "PETER HILL,3" "*ALL*" "Saturday breakfast" <<'TEXT'
The men's breakfast is at eight on Saturday in the fellowship hall.
TEXT
post TEENS 0 "JOHN SYSOP,1" "*ALL*" "Summer camp" <<'TEXT'
Sign-up sheets for the summer camp are on the notice board.
TEXT
