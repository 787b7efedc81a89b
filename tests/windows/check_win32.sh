#!/usr/bin/env bash
# Runs the 32-bit Windows programs, the program's own target, under wine32, where this machine
# runs i386 code natively (wine32 needs it; some of these machines do, some do not). Where it
# cannot, it says so and ends with success: the x86_64 checks under wine64 stand.
# Run from the project's root after tests/windows/check.sh has built build-windows-i686.
set -euo pipefail
expected="Кемсур программы на Go Qt ПРОГРАММЫ НА GO QT программы на go qt Программы На Go Qt"

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main(void) { return 0; }\n' >"$probe/probe.c"
if ! gcc -m32 -static "$probe/probe.c" -o "$probe/probe" 2>/dev/null || ! "$probe/probe" 2>/dev/null; then
  echo "this machine does not run i386 code natively: the 32-bit Windows programs are not run"
  exit 0
fi

if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  # Where the package cannot be had (no i386 archive reachable), the 32-bit programs cannot be
  # run here: say so, as on a machine without i386, and let the x86_64 checks stand.
  if ! { dpkg --add-architecture i386 && apt-get update -q &&
    apt-get install -y -q --no-install-recommends wine32:i386; }; then
    echo "wine32 could not be installed: the 32-bit Windows programs are not run"
    exit 0
  fi
fi
wine=/usr/lib/wine/wine
export WINEPREFIX="$PWD/build-windows-i686/wine" WINEARCH=win32 WINEDEBUG=-all
"$wine" wineboot --init >/dev/null 2>&1 || true

output=$(mktemp)
"$wine" build-windows-i686/case_demo.exe | cat >"$output"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || ! cmp -s "$output" <(printf '%s' "$expected"); then
  echo "i686 case_demo.exe wrote $(wc -c <"$output") bytes with status $status"
  exit 1
fi
echo "i686 case_demo.exe: $(wc -c <"$output") bytes to a pipe, exact, status 0"
converted=$(printf 'жан-поль\r\nIS \xff\n' | "$wine" build-windows-i686/text-case.exe title | od -An -tx1)
expected_bytes=$(printf 'Жан-Поль\r\nIs \xef\xbf\xbd\n' | od -An -tx1)
[ "$converted" = "$expected_bytes" ] || { echo "i686 text-case.exe wrote:$converted"; exit 1; }
echo "i686 text-case.exe: exact bytes through pipes"
"$wine" build-windows-i686/tests/text_case_tests.exe --gtest_brief=1
"$wine" build-windows-i686/tests/text_case_memory_tests.exe --gtest_brief=1
