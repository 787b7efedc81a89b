#!/bin/bash
# Compares two builds of the benchmark on the same benchmarks, their runs taken in turn so that a
# machine whose speed drifts treats both alike; prints each benchmark's median time and the speedup.
#   bash bench/ab.sh <old build dir> <new build dir> <benchmark filter> [rounds, default 5]
# For example, with the last commit built in /tmp/old/build-bench:
#   bash bench/ab.sh /tmp/old/build-bench build-bench 'into/(upper|lower)/russian_prose$'
set -euo pipefail
if [ $# -lt 3 ]; then
    sed -n '2,6p' "$0" >&2
    exit 2
fi
old=$1/bench/text_case_benchmark
new=$2/bench/text_case_benchmark
filter=$3
rounds=${4:-5}
for _ in $(seq "$rounds"); do
    for side in old new; do
        binary=$old
        [ "$side" = new ] && binary=$new
        "$binary" --benchmark_filter="$filter" --benchmark_min_time=0.1 2>/dev/null |
            awk -v side="$side" '$1 ~ /\// && $2 ~ /^[0-9.]+$/ { print side, $1, $2 }'
    done
done | node -e '
const runs = new Map();
for (const line of require("fs").readFileSync(0, "utf8").trim().split("\n")) {
  const [side, name, time] = line.split(" ");
  const key = `${name} ${side}`;
  runs.set(key, [...(runs.get(key) ?? []), Number(time)]);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const names = [...new Set([...runs.keys()].map((key) => key.split(" ")[0]))].sort();
for (const name of names) {
  const old = median(runs.get(`${name} old`) ?? [NaN]);
  const now = median(runs.get(`${name} new`) ?? [NaN]);
  console.log(`${name.padEnd(40)} old ${old.toFixed(0).padStart(9)}  new ${now.toFixed(0).padStart(9)}  speedup ${(old / now).toFixed(2)}`);
}'
