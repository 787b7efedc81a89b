#!/usr/bin/env bash
# Runs a Windows program under wine64 inside a tmux pane, so that its standard output is a
# console, and checks that the pane shows the expected text in readable Cyrillic (by default the
# demo's complete text). A program that writes the UTF-8 bytes to the console as bytes shows
# mojibake here and fails.
#   console_check.sh <program.exe> [expected text] [arguments...]
set -euo pipefail
program=$(realpath "$1")
expected=${2:-"Кемсур программы на Go Qt ПРОГРАММЫ НА GO QT программы на go qt Программы На Go Qt"}
arguments=$(printf " '%s'" "${@:3}")
session="console-check-$$"
export LANG=C.UTF-8
export WINEDEBUG=-all

tmux -u -f /dev/null new-session -d -s "$session" -x 220 -y 20 \
  "/usr/lib/wine/wine64 '$program'$arguments; echo; echo \"exit status \$?\"; sleep 600"
trap 'tmux kill-session -t "$session" 2>/dev/null || true' EXIT

pane=""
for _ in $(seq 1 240); do
  pane=$(tmux capture-pane -p -J -t "$session")
  grep -q "^exit status" <<<"$pane" && break
  sleep 0.5
done

printf '%s\n' "--- the pane shows:" "$pane" "---"
if ! grep -q "^exit status 0$" <<<"$pane"; then
  echo "console check: the program did not finish with status 0"
  exit 1
fi
if ! grep -qF "$expected" <<<"$pane"; then
  echo "console check: the complete text is not on the console"
  exit 1
fi
echo "console check: the console shows the complete text"
