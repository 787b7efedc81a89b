/* Linker script fragment for the static demo: the vector kernel sets go after all other code, and
 * the code that runs at exit before it.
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

/* `_fini`, which runs at exit, would close the code, in a window of its own whenever the code
 * before it crosses into one: a few bytes more of the library cost the demo 64 KiB. Beside
 * `_init` it shares the first window, which start-up reads anyway. Its pieces keep their order. */
SECTIONS
{
  .fini.beside_init :
  {
    KEEP (*(SORT_NONE(.fini)))
  }
}
INSERT AFTER .init;
