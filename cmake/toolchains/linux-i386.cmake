# Build for 32-bit Linux on x86 (g++ -m32, Debian's g++-multilib), linked statically, and run the
# programs and tests under qemu-user's i386 emulation: the word size of the program's own target.
#   cmake -B build-i386 --toolchain cmake/toolchains/linux-i386.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
