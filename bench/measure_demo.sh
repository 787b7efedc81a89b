#!/usr/bin/env bash
# Measures the demo's whole process against the floor: a static C program that only writes the
# same nine texts with write(2). Instructions come from callgrind (repeatable), peak memory from
# the kernel's count of resident pages.
#   bench/measure_demo.sh <build dir configured with -DTEXT_CASE_BENCHMARKS=ON>
set -euo pipefail
build=$1

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
# The kernel maps the pages of a program's file that the page cache holds around each page it
# touches, so a binary's peak follows which of its pages happen to be cached: the same build
# peaked at 848 KiB or 784, the floor at 548 or 652. Fresh copies have every page cached, and
# give the same figures run after run.
copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT
cp "$build/case_demo" "$build/bench/write_floor" "$copies/"
peak_kib() { "$build/bench/peak_memory" "$copies/$1" 2>&1 >/dev/null; }

demo_instructions=$(instructions "$build/case_demo")
floor_instructions=$(instructions "$build/bench/write_floor")
demo_memory=$(peak_kib case_demo)
floor_memory=$(peak_kib write_floor)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-22s %14s %14s %8s\n' "" case_demo write_floor ratio
printf '%-22s %14s %14s %7sx\n' "instructions" "$demo_instructions" "$floor_instructions" \
  "$(ratio "$demo_instructions" "$floor_instructions")"
printf '%-22s %14s %14s %7sx\n' "peak memory (KiB)" "$demo_memory" "$floor_memory" \
  "$(ratio "$demo_memory" "$floor_memory")"
