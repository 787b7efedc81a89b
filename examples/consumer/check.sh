#!/usr/bin/env bash
# Builds the consumer example the ways a project takes the library in, and runs it: from an
# install prefix with find_package (and checks pkg-config too), the same against a shared build,
# with add_subdirectory on a machine that has no GoogleTest, and with FetchContent.
#   examples/consumer/check.sh    (from the project's root)
set -euo pipefail
source=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$work/library" -DTEXT_CASE_TESTS=OFF -DTEXT_CASE_PROGRAMS=OFF >/dev/null
cmake --build "$work/library" -j2 >/dev/null
cmake --install "$work/library" --prefix "$work/prefix" >/dev/null

# A shared build: a versioned soname, and the public API alone exported.
cmake -S . -B "$work/shared-library" -DBUILD_SHARED_LIBS=ON -DTEXT_CASE_TESTS=OFF \
  -DTEXT_CASE_PROGRAMS=OFF >/dev/null
cmake --build "$work/shared-library" -j2 >/dev/null
cmake --install "$work/shared-library" --prefix "$work/shared-prefix" >/dev/null
library=$(find "$work/shared-prefix" -name 'libtext_case.so.*.*.*')
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libtext_case.so.1" ] || { echo "shared: soname is '$soname'"; exit 1; }
others=$(nm -DC --defined-only "$library" | cut -d' ' -f3- |
  grep -v '^text_case::' | grep -v '^void text_case::converter::feed_into<' || true)
internals=$(nm -DC --defined-only "$library" | cut -d' ' -f3- |
  grep '^text_case::detail::' | grep -v '^text_case::detail::capability_missing(' || true)
if [ -n "$others$internals" ]; then
  echo "shared: exports more than the public API:"
  echo "$others$internals"
  exit 1
fi
echo "shared: $soname, $(nm -D --defined-only "$library" | wc -l) symbols, the public API alone"

build() {
  local name=$1
  shift
  cmake -S examples/consumer -B "$work/$name" "$@" >"$work/$name.log" || { cat "$work/$name.log"; exit 1; }
  cmake --build "$work/$name" -j2 >>"$work/$name.log" || { cat "$work/$name.log"; exit 1; }
  echo "$name: $("$work/$name/consumer")"
  # Nothing of the project's own build reaches the consumer's.
  if [ -e "$work/$name/compile_commands.json" ] || [ -e "$work/$name/text_case/case_demo" ]; then
    echo "$name: the library built more than itself into the consumer's tree"
    exit 1
  fi
}

build package -DTEXT_CASE_FROM=package -DCMAKE_PREFIX_PATH="$work/prefix"
build shared-package -DTEXT_CASE_FROM=package -DCMAKE_PREFIX_PATH="$work/shared-prefix"
libraries=$(ldd "$work/shared-package/consumer")
if [[ $libraries != *"libtext_case.so.1 => $work/shared-prefix"* ]]; then
  echo "shared-package: the consumer does not use the shared library"
  exit 1
fi
build subdirectory -DTEXT_CASE_FROM=subdirectory -DTEXT_CASE_SOURCE="$source" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli
build fetch -DTEXT_CASE_FROM=fetch -DTEXT_CASE_SOURCE="$source"

# pkg-config finds the same library.
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
echo "pkg-config: text_case $(pkg-config --modversion text_case)"
# shellcheck disable=SC2046
g++ -std=c++20 examples/consumer/main.cpp $(pkg-config --cflags --libs text_case) -o "$work/pkg-config-consumer"
echo "pkg-config: $("$work/pkg-config-consumer")"
