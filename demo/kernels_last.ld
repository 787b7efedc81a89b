/* Linker script fragment for the static demo: the vector kernel sets go after all other code.
 *
 * The demo's nine texts are short, so it never runs a kernel, yet the dispatch table links every
 * set. The kernel reads a program's code in 64 KiB windows around each page it touches, and a
 * window shared by a kernel set and code that does run is read in whole. Gathered at the end of
 * the code, the sets fill windows that nothing touches, whatever the size of the rest. INSERT
 * keeps the default script around it. */
SECTIONS
{
  .text.vector_sets :
  {
    *:sse2.cpp.o(.text .text.*)
    *:avx2.cpp.o(.text .text.*)
    *:avx512.cpp.o(.text .text.*)
    *:neon.cpp.o(.text .text.*)
  }
}
INSERT AFTER .fini;
