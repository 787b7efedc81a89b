#!/usr/bin/env bash
# Instructions per call on the short texts, ours (into a string the caller keeps) against ICU's
# ucasemap (into a buffer), counted by callgrind: deterministic, whatever the machine is doing.
# Each count is the difference between 201 calls and 1, over 200, so start-up and first-call
# costs (ICU's data loading, the first allocation) fall out.
#   bench/short_texts.sh <build dir with the benchmarks>   (TEXT_CASE_KERNELS chooses the set)
set -euo pipefail
program=$1/bench/short_texts
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$@" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
per_call() {
  local one many
  one=$(count "$1" "$2" "$3" 1)
  many=$(count "$1" "$2" "$3" 201)
  echo $(((many - one) / 200))
}
printf '%-20s %-6s %8s %8s %8s\n' text mode ours icu ratio
index=0
for text in short_english_name short_russian_name short_demo short_greek short_japanese short_mixed; do
  for mode in title upper lower; do
    ours=$(per_call ours "$mode" "$index")
    icu=$(per_call icu "$mode" "$index")
    printf '%-20s %-6s %8d %8d %7.1fx\n' "$text" "$mode" "$ours" "$icu" \
      "$(awk -v a="$icu" -v b="$ours" 'BEGIN { print a / b }')"
  done
  index=$((index + 1))
done
