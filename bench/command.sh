#!/usr/bin/env bash
# text-case against ICU's uconv, tr (which knows only ASCII) and cat (the floor), on the same files
# of English and of Russian prose; and text-case's peak memory for a small and a very large input.
#   bench/command.sh <build dir> [MiB per file, default 64]
# Each command runs three times, its output to /dev/null; the best time counts.
set -euo pipefail
build=$1
mebibytes=${2:-64}
command=$build/text-case
peak=$build/bench/peak_memory
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

english="It was the best of times, it was the worst of times, it was the age of wisdom, it was the age of foolishness. THE PERIOD WAS SO FAR LIKE the present period, that some of its noisiest authorities insisted on its being received. "
russian="В начале июля, в чрезвычайно жаркое время, под вечер, один молодой человек вышел из своей каморки, которую нанимал от жильцов в С-м переулке, на улицу. ОН БЛАГОПОЛУЧНО ИЗБЕГНУЛ встречи с своею хозяйкой на лестнице. "
for name in english russian; do
  # Whole lines, so that no character is cut at the end; yes ends by SIGPIPE once head has
  # enough, which is no failure here.
  piece=${!name}
  lines=$(((mebibytes << 20) / ($(printf '%s\n' "$piece" | wc -c))))
  (set +o pipefail; yes "$piece" | head -n "$lines" >"$work/$name.txt")
done

best_seconds() {
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" \
      'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  echo "$best"
}

printf '%-8s %-6s %10s %10s %10s %10s %12s %12s\n' text mode text-case uconv tr cat \
  "vs uconv" "vs tr"
for name in english russian; do
  file=$work/$name.txt
  floor=$(best_seconds cat "$file")
  translate=$(best_seconds sh -c 'tr a-z A-Z <"$0"' "$file")
  for mode in upper lower title; do
    transform=$(tr '[:lower:]' '[:upper:]' <<<"${mode:0:1}")${mode:1}
    ours=$(best_seconds "$command" "$mode" "$file")
    icu=$(best_seconds uconv -f utf-8 -t utf-8 -x "Any-$transform" "$file")
    tr_column=$([ "$mode" = upper ] && echo "${translate}s" || echo -)
    tr_ratio=$([ "$mode" = upper ] && awk -v a="$translate" -v b="$ours" 'BEGIN { printf "%.2fx", a / b }' || echo -)
    printf '%-8s %-6s %9ss %9ss %10s %9ss %12s %12s\n' "$name" "$mode" "$ours" "$icu" "$tr_column" \
      "$floor" "$(awk -v a="$icu" -v b="$ours" 'BEGIN { printf "%.1fx", a / b }')" "$tr_ratio"
  done
done

echo
small=$("$peak" "$command" upper "$work/english.txt" 2>&1 >/dev/null)
large=$(for _ in $(seq 16); do cat "$work/english.txt"; done |
  "$peak" "$command" upper 2>&1 >/dev/null)
echo "text-case peak memory: $small KiB for $mebibytes MiB, $large KiB for $((16 * mebibytes)) MiB"
