#!/usr/bin/env bash
# Title, upper and lower case of one large text each, English and Russian prose: the time of the
# call and its peak memory beyond the text and the result, one conversion per process.
#   bench/large_text.sh <build dir configured with -DTEXT_CASE_BENCHMARKS=ON> [MiB, default 256]
set -euo pipefail
build=$1
mebibytes=${2:-256}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for prose in english russian; do
  for mode in title upper lower; do
    "$build/bench/large_text" "$mode" "$prose" "$mebibytes"
  done
done >"$results"
cat "$results"
awk '
  { seconds[$1 " " $2] = $5 + 0 }
  END {
    split("english russian", proses, " ")
    for (i in proses) {
      p = proses[i]
      printf "%s: title takes %.2fx the time of upper case, %.2fx that of lower case\n", p,
        seconds["title " p] / seconds["upper " p], seconds["title " p] / seconds["lower " p]
    }
  }' "$results"
