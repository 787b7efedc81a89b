// The vector type that the generic kernels are written over. Each instruction set gives one, in a
// file of its own: a struct of static functions over its register type, which the concept below
// states in full, so that a port knows every operation it must supply and the compiler checks
// each one. Masks have a bit per byte of the vector, the first byte in the lowest bit.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>

#include "kernels.hpp"

namespace text_case::detail::simd {

template <class V>
concept vector_set = requires(typename V::vector v, typename V::mask bits, const char* from,
                              char* to, std::uint16_t* lanes, int value, bool flag) {
    // A register of V::width bytes, and a mask with a bit for each of them.
    requires std::unsigned_integral<typename V::mask>;
    requires V::width <= std::numeric_limits<typename V::mask>::digits;
    requires V::width >= smallest_block;  // the engines ask no kernel where less is left
    requires V::width <= 32;              // the kernels' masks shift past it in 64 bits

    // Moving bytes in and out.
    { V::load(from) } -> std::same_as<typename V::vector>;
    V::store(to, v);
    { V::zero() } -> std::same_as<typename V::vector>;
    { V::splat8(value) } -> std::same_as<typename V::vector>;
    { V::splat16(value) } -> std::same_as<typename V::vector>;
    // 0xFF in the first byte if `flag`, 0 elsewhere.
    { V::first_byte(flag) } -> std::same_as<typename V::vector>;

    // Bitwise logic; a mask vector has 0xFF (or 0xFFFF) where true, and `select` takes `a`
    // there and `b` elsewhere.
    { V::bit_and(v, v) } -> std::same_as<typename V::vector>;
    { V::bit_or(v, v) } -> std::same_as<typename V::vector>;
    { V::bit_xor(v, v) } -> std::same_as<typename V::vector>;
    { V::bit_andnot(v, v) } -> std::same_as<typename V::vector>;  // ~first & second
    { V::select(v, v, v) } -> std::same_as<typename V::vector>;
    // The top bit of each byte, as a mask.
    { V::high_bits(v) } -> std::same_as<typename V::mask>;

    // Bytes: unsigned ranges, equality and sums (modulo 256).
    { V::in_range_u8(v, value, value) } -> std::same_as<typename V::vector>;
    { V::equal8(v, v) } -> std::same_as<typename V::vector>;
    { V::add8(v, v) } -> std::same_as<typename V::vector>;
    // Every byte moves one place up (byte i becomes byte i + 1, byte 0 becomes 0), or down.
    { V::shift_in_byte(v) } -> std::same_as<typename V::vector>;
    { V::shift_out_byte(v) } -> std::same_as<typename V::vector>;

    // 16-bit lanes: the bytes of a block widened into two vectors, and back. Only narrowing
    // needs to undo widening exactly; the lanes' order in between is the set's own.
    { V::widen_low(v) } -> std::same_as<typename V::vector>;
    { V::widen_high(v) } -> std::same_as<typename V::vector>;
    { V::narrow_masks(v, v) } -> std::same_as<typename V::vector>;   // signed saturation
    { V::narrow_values(v, v) } -> std::same_as<typename V::vector>;  // unsigned saturation
    { V::in_range_i16(v, value, value) } -> std::same_as<typename V::vector>;
    { V::greater16(v, value) } -> std::same_as<typename V::vector>;  // signed
    { V::equal16(v, v) } -> std::same_as<typename V::vector>;
    { V::add16(v, v) } -> std::same_as<typename V::vector>;
    { V::shift_left16(v, value) } -> std::same_as<typename V::vector>;
    { V::shift_right16(v, value) } -> std::same_as<typename V::vector>;
};

// Sixteen bytes that a set with a byte shuffle looks bytes up in, by their low four bits.
using nibble_table = std::array<std::uint8_t, 16>;

// A set with that shuffle states it so; the kernels that test bytes against a few scattered values
// look them up where they can, and compare them range by range where not.
template <class V>
concept nibble_lookup_set = vector_set<V> &&
    requires(typename V::vector v, const nibble_table& table) {
    // Each byte below 0x80 replaced by the table's entry at its low four bits; a byte of 0x80
    // or more by 0, or by that entry, as the set has it.
    { V::lookup_low_nibble(table, v) } -> std::same_as<typename V::vector>;
    // Each index below 16 replaced by the byte at that place among the first sixteen of the
    // first vector, an index of 0x80 or more by 0.
    { V::shuffle_first16(v, v) } -> std::same_as<typename V::vector>;
};

template <vector_set V>
using mask_of = typename V::mask;

// The place of the lowest bit set, or the vector's width where none is.
template <vector_set V>
constexpr unsigned count_trailing_zeros(mask_of<V> bits) noexcept {
    return bits == 0 ? V::width : static_cast<unsigned>(std::countr_zero(bits));
}

// A bit for each of the first `count` bytes of a block.
template <vector_set V>
constexpr mask_of<V> first_bytes(unsigned count) noexcept {
    constexpr unsigned digits = std::numeric_limits<mask_of<V>>::digits;
    return count >= digits ? ~mask_of<V>{0}
                           : static_cast<mask_of<V>>((mask_of<V>{1} << count) - 1U);
}

}  // namespace text_case::detail::simd
