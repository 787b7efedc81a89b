// The vector kernels: what each promises, and which set the conversions use.
//
// A kernel takes whole blocks of 16 or 32 bytes at once while they hold text of the kind it
// serves (ASCII with two-byte characters of the common alphabets, or with three-byte characters
// that the mapping leaves alone) and returns where it stopped; the portable code goes on from
// there, one character at a time, and asks the kernel again later. Kernels are written once over
// a vector set (vector.hpp) and compiled in one file per instruction set: x86/ (SSE2, AVX2,
// AVX-512, which looks two-byte characters up in tables rather than ranges) and arm64/ (NEON).
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string_view>

namespace text_case::detail::simd {

// Where a kernel stopped, and whether it was for a character it does not serve (rather than at
// a change, the limit or the end of the text).
struct stop {
    const char* at;
    bool blocked;
};

struct case_kernel {
    // The end of the run from `at` of characters that the mapping leaves alone; it looks no
    // further than `limit` (reading whole blocks up to `end`) and may stop early.
    stop (*skip_unchanged)(const char* at, const char* limit, const char* end) noexcept;
    // Maps whole characters from `at` into `out` (which has room for a block more than it is
    // given) up to `limit` or earlier; returns where it stopped and advances `out` alike.
    stop (*map)(const char* at, const char* limit, const char* end, char*& out) noexcept;
    // Where the first byte stands in [at, end), a block at least, that could belong to a change
    // (an ASCII letter the mapping changes, or a lead other than the caseless ones), or `end`.
    // What lies before it is unchanged where malformed bytes are kept as they are: the scan of a
    // short text for its first change passes CJK, kana and Hangul so, in 16-byte blocks.
    const char* (*first_to_look_at)(const char* at, const char* end) noexcept;
};

// How far replace_malformed read, and where what it wrote ends.
struct replaced {
    std::size_t read;
    char* written_end;
};

// What replace_malformed may read past its bytes.
inline constexpr std::size_t replacement_read_past = 32;

// Title case reads each text once, by the portable code; vectors serve its runs of ASCII (with
// punctuation and CJK), of two-byte characters with the ASCII between them, and of ASCII with
// malformed bytes, each title-cased as it is read.
struct title_kernel {
    // Title-cases whole blocks of the run of ASCII of `length` bytes at `from`, found before,
    // into `out`, carrying `upper`; returns how many bytes it wrote. Bytes of 80 or more, the
    // malformed bytes that such a run may hold, are copied as they are, and are neither letters
    // nor separators.
    std::size_t (*ascii)(const char* from, std::size_t length, bool& upper, char* out) noexcept;
    // The two below in one pass: title-cases into `out`, carrying `upper`, the whole blocks of
    // ASCII of the `length` bytes at `from`; returns how many bytes it wrote, or 0 where the first
    // block holds anything else. Null where the set's own `ascii_end` and `ascii` cost less.
    std::size_t (*ascii_run)(const char* from, std::size_t length, bool& upper, char* out) noexcept;
    // Title-cases into `out`, carrying `upper`, the ASCII of the `length` bytes at `from`, which
    // starts with ASCII: its whole blocks, then the ASCII that the next block begins with, whose
    // block it stores whole (the bytes past its ASCII to be written over next); returns how many
    // bytes of ASCII it took, up to the first other byte or the last whole block of `length`.
    std::size_t (*ascii_stretch)(const char* from, std::size_t length, bool& upper,
                                 char* out) noexcept;
    // The end of whole blocks of ASCII from `at`; it looks no further than `limit` (reading whole
    // blocks up to `end`).
    const char* (*ascii_end)(const char* at, const char* limit, const char* end) noexcept;
    // The end of whole blocks from `at`, which starts no well-formed character's continuation, of
    // ASCII and malformed bytes (bytes of 80 or more that start no well-formed character where
    // they stand), as where text of a single-byte encoding is read as UTF-8, and of those before
    // the first well-formed character of the block after them: just past the last ASCII byte of
    // all those, or `at`. It looks no further than `limit`, reading whole blocks and a byte more
    // up to `end`, and the characters that start in them up to `end`.
    const char* (*malformed_end)(const char* at, const char* limit, const char* end) noexcept;
    // Title-cases into `out`, carrying `upper`, the whole blocks from the start of a character at
    // `from` of ASCII and of the three-byte characters that no mapping changes and whose bytes
    // show it (the caseless leads, and U+2000 to U+20BF), looking no further than `limit` (reading
    // a byte more up to `end`); returns how many bytes it wrote, whole characters, or 0 where the
    // first block holds anything else.
    std::size_t (*plain_run)(const char* from, const char* limit, const char* end, bool& upper,
                             char* out) noexcept;
    // Title-cases into `out`, carrying `upper`, whole blocks of the `length` bytes at `from`, from
    // the start of a character, while they hold ASCII, two-byte
    // characters and typographic punctuation that separates no words, and the characters inside
    // its words are small letters of one script; returns how many bytes it wrote, whole
    // characters.
    std::size_t (*two_byte)(const char* from, std::size_t length, bool& upper, char* out) noexcept;
    // Writes the `length` bytes at `from` (ASCII title-cased by `ascii`, with its malformed bytes)
    // to `out`, each byte of 80 or more as U+FFFD, some bytes at a time; returns how many it read,
    // all but fewer than eight, and the end of what it wrote. It reads up to
    // `replacement_read_past` bytes past the `length`, and stores up to a block past what it
    // writes. Null where the set has no shuffle of bytes, which it takes.
    replaced (*replace_malformed)(const char* from, std::size_t length, char* out) noexcept;
};

// No set reads fewer bytes at once than this.
inline constexpr unsigned smallest_block = 16;

struct kernels {
    std::string_view name;
    // The bytes a kernel reads at once: where fewer are left in the text, it is not asked.
    unsigned block;
    case_kernel upper;
    case_kernel lower;
    title_kernel title;
};

// One line of an architecture's dispatch table: a set of kernels, and whether this processor
// runs it.
struct candidate {
    const kernels* set;
    bool (*runs)() noexcept;
};

// The architecture's dispatch table, slowest set first: one per architecture, in its own folder,
// and an empty one where the build has no vector kernels. A new instruction set is a file of its
// own and a line in its architecture's table.
[[nodiscard]] std::span<const candidate> dispatch_table() noexcept;

// Every set of kernels this build has and this processor can run, fastest last; empty in a
// portable build.
[[nodiscard]] std::span<const kernels* const> available() noexcept;

// The set the conversions use: the fastest available, or null for the portable code alone. Read
// on every call, short texts' included, so the read is inline. Until it is set, early in
// start-up, the portable code runs, which is always right. The sets are constants, so a relaxed
// load sees a whole one.
extern std::atomic<const kernels*> chosen_set;
[[nodiscard]] inline const kernels* chosen() noexcept {
    return chosen_set.load(std::memory_order_relaxed);
}

// Makes the conversions use `set` (one of available(), or null): for tests that drive each path.
void choose(const kernels* set) noexcept;

// Where a kernel met a character it does not serve, the portable code goes on for a stretch
// before the kernel is asked again. Tests that place characters at given places of a kernel's
// blocks have it asked again at once, so that its blocks start afresh after each such character.
[[nodiscard]] bool retrying_at_once() noexcept;
void retry_at_once(bool at_once) noexcept;

}  // namespace text_case::detail::simd
