#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on its committed seeds and fails on any finding.
#   fuzz/run.sh <build dir with the fuzz targets> [seconds per target]
# New inputs go to a scratch folder, so the committed seeds stay as they are.
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in title_case case_mapping quote pieces; do
  mkdir -p "$scratch/$target"
  log="$scratch/$target.log"
  if ! "$build/fuzz/${target}_fuzzer" "$scratch/$target" "$here/corpus/$target" \
      -max_total_time="$seconds" -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/fuzz/${target}-" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzzing $target found a fault; the input is in $build/fuzz/${target}-*"
    exit 1
  fi
  echo "$target: $(grep -E '^Done [0-9]+ runs' "$log")"
done
