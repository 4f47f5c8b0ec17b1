#!/usr/bin/env bash
# Writes the demo board's first messages with the sysop's tool: a few public
# messages in the bases of MESSAGES.DEF, made once, the first time the board is
# laid out (a board that already has messages keeps them).
#
# The sysop's messages come from record 1, which is the sysop's whoever registers
# first; the other voices are no caller of this board (no record number), so that
# a reply to them is never taken for mail to a caller who registers later.
set -euo pipefail
board=$1
msgbase="$board/msgbase"
msgs="$board/MSGS"
[ -e "$msgs/GENERAL.MSG" ] && exit 0
post() {  # STEM LEVEL[,RESTRICTION] FROM TO SUBJECT, the text on standard input
  "$msgbase" "$msgs" post "$@" "$board/NETMAIL" >/dev/null
}
post GENERAL 1 "THE SYSOP,1" "*ALL*" "Welcome to the Lamplit board" <<'TEXT'
Welcome, and thank you for calling!
This is the general base: news of the board and anything on your heart.
Press D at the message menu for this month's discussion topic, and R then *
to read what is new since your last call.
TEXT
post GENERAL 1 "MARY WATSON" "*ALL*" "Bible study on Thursday" <<'TEXT'
Our Thursday study starts again next week with the letter to the Philippians.
Everyone is welcome; bring a friend.
TEXT
post GENERAL 1 "PETER HILL" "*ALL*" "Re: Bible study on Thursday" <<'TEXT'
Count me in. Shall I bring the coffee?
TEXT
post PRAYER 1 "MARY WATSON" "*ALL*" "For the Miller family" <<'TEXT'
Please pray for the Miller family, whose father is in hospital this week.
TEXT
post MENS 1,Y "PETER HILL" "*ALL*" "Saturday breakfast" <<'TEXT'
The men's breakfast is at eight on Saturday in the fellowship hall.
TEXT
post WOMENS 1,X "RUTH BAKER" "*ALL*" "Quilting circle" <<'TEXT'
The quilting circle meets on Tuesday afternoons; the quilt for the mission
auction is nearly done and needs a few more hands.
TEXT
post PASTORS 1,P "DAVID SHEPHERD" "*ALL*" "Sermon notes for Advent" <<'TEXT'
Brothers, I have put my notes on the Advent readings here for anyone who
would like them. Replies and corrections are welcome; this base is ours.
TEXT
post TEENS 1 "THE SYSOP,1" "*ALL*" "Summer camp" <<'TEXT'
Sign-up sheets for the summer camp are on the notice board.
TEXT
