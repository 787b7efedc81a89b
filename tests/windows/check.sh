#!/usr/bin/env bash
# Cross-builds the Windows targets with MinGW-w64 and checks them:
#   - the i686 build, the program's own target, is a 32-bit console executable (check_win32.sh
#     runs it where the machine runs i386 code);
#   - the x86_64 build runs under wine64: the demo writes its exact bytes to a pipe, shows its
#     text on a console, and the unit tests pass.
# Run from the project's root; needs g++-mingw-w64-i686, g++-mingw-w64-x86-64, wine64, tmux, file.
set -euo pipefail
expected="Кемсур программы на Go Qt ПРОГРАММЫ НА GO QT программы на go qt Программы На Go Qt"
wine=/usr/lib/wine/wine64

for arch in i686 x86_64; do
  cmake -B "build-windows-$arch" --toolchain "cmake/toolchains/mingw-$arch.cmake" \
    -DTEXT_CASE_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build "build-windows-$arch" -j2
done

description=$(file -b build-windows-i686/case_demo.exe)
echo "i686 case_demo.exe: $description"
[[ $description == "PE32 executable (console) Intel 80386"* ]] || {
  echo "the i686 build is not a 32-bit console executable"
  exit 1
}

export WINEPREFIX="$PWD/build-windows-x86_64/wine" WINEDEBUG=-all
"$wine" wineboot --init >/dev/null 2>&1 || true

# Standard output is a pipe: the UTF-8 bytes, unchanged.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$wine" build-windows-x86_64/case_demo.exe | cat >"$output"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || ! cmp -s "$output" <(printf '%s' "$expected"); then
  echo "x86_64 case_demo.exe wrote $(wc -c <"$output") bytes with status $status:"
  od -c "$output" | head -20
  exit 1
fi
echo "x86_64 case_demo.exe: $(wc -c <"$output") bytes to a pipe, exact, status 0"

# Standard output is a console: the check must tell the right path from the wrong one.
tests/windows/console_check.sh build-windows-x86_64/case_demo.exe
if tests/windows/console_check.sh build-windows-x86_64/tests/byte_path_probe.exe >/dev/null; then
  echo "the console check accepted UTF-8 bytes written as bytes: it cannot tell the paths apart"
  exit 1
fi
echo "console check: rejects the byte path, as it must"

# text-case: bytes through pipes exactly, CR and LF untouched; readable Cyrillic on a console.
converted=$(printf 'жан-поль\r\nIS \xff\n' | "$wine" build-windows-x86_64/text-case.exe title | od -An -tx1)
expected_bytes=$(printf 'Жан-Поль\r\nIs \xef\xbf\xbd\n' | od -An -tx1)
if [ "$converted" != "$expected_bytes" ]; then
  echo "x86_64 text-case.exe wrote:$converted"
  exit 1
fi
echo "x86_64 text-case.exe: exact bytes through pipes, no CR/LF translation"
printf 'жан-поль сартр' >build-windows-x86_64/console-input.txt
tests/windows/console_check.sh build-windows-x86_64/text-case.exe "ЖАН-ПОЛЬ САРТР" upper \
  build-windows-x86_64/console-input.txt

"$wine" build-windows-x86_64/tests/text_case_tests.exe --gtest_brief=1
"$wine" build-windows-x86_64/tests/text_case_memory_tests.exe --gtest_brief=1
