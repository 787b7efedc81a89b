#!/usr/bin/env bash
# Title, upper and lower case of one large text each, English and Russian prose: the time of the
# call and its peak memory beyond the text and the result, one conversion per process. Each runs
# several times, the modes taken in turn so that a machine whose speed drifts treats them alike:
# the best time counts (the first touch of fresh memory varies a lot on a virtual machine), and
# the largest peak.
#   bench/large_text.sh <build dir configured with -DTEXT_CASE_BENCHMARKS=ON> [MiB, default 256]
#                       [rounds, default 9]
set -euo pipefail
build=$1
mebibytes=${2:-256}
rounds=${3:-9}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for _ in $(seq "$rounds"); do
  for prose in english russian; do
    for mode in title upper lower; do
      "$build/bench/large_text" "$mode" "$prose" "$mebibytes"
    done
  done
done >"$results"
# Lines read: "MODE PROSE N MiB: SECONDS s, RATE MB/s, peak beyond text and result KIB KiB".
awk '
  {
    key = $1 " " $2; seconds = $5 + 0; peak = $(NF - 1) + 0
    if (!(key in best) || seconds < best[key]) best[key] = seconds
    if (!(key in most) || peak > most[key]) most[key] = peak
    size[key] = $3
  }
  END {
    split("english russian", proses, " ")
    split("title upper lower", modes, " ")
    for (p = 1; p <= 2; ++p) {
      for (m = 1; m <= 3; ++m) {
        key = modes[m] " " proses[p]
        printf "%-6s %-8s %s MiB: best %.3f s (%.0f MB/s), peak beyond text and result %d KiB\n",
          modes[m], proses[p], size[key], best[key], size[key] * 1.048576 / best[key], most[key]
      }
      printf "%s: title takes %.2fx the time of upper case, %.2fx that of lower case\n", proses[p],
        best["title " proses[p]] / best["upper " proses[p]],
        best["title " proses[p]] / best["lower " proses[p]]
    }
  }' "$results"
