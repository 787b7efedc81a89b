#!/usr/bin/env bash
# Instructions per call, ours (into a string the caller keeps) against ICU's ucasemap (into a
# buffer), counted by callgrind: deterministic, whatever the machine is doing. Each count is the
# difference between N + 1 calls and 1, over N, so that start-up and first-call costs (ICU's data
# loading, the first allocation) fall out.
#   bench/instructions.sh <build dir with the benchmarks> [short|all]   (default: short)
# TEXT_CASE_KERNELS chooses the kernel set.
set -euo pipefail
program=$1/bench/count_calls
which=${2:-short}
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$@" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
per_call() {
  local one many calls=$4
  one=$(count "$1" "$2" "$3" 1)
  many=$(count "$1" "$2" "$3" $((calls + 1)))
  echo $(((many - one) / calls))
}
short=(short_english_name short_russian_name short_demo short_greek short_japanese short_mixed)
long=(russian_prose english_prose ascii_upper mixed_scripts japanese_prose malformed
  russian_typography english_typography)
if [ "$which" = all ]; then texts=("${short[@]}" "${long[@]}"); else texts=("${short[@]}"); fi
printf '%-20s %-6s %10s %10s %8s\n' text mode ours icu ratio
for text in "${texts[@]}"; do
  calls=200
  [[ $text == short_* ]] || calls=4
  for mode in title upper lower; do
    ours=$(per_call ours "$mode" "$text" "$calls")
    icu=$(per_call icu "$mode" "$text" "$calls")
    printf '%-20s %-6s %10d %10d %7.1fx\n' "$text" "$mode" "$ours" "$icu" \
      "$(awk -v a="$icu" -v b="$ours" 'BEGIN { print a / b }')"
  done
done
