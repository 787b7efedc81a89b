// The kernels for NEON, which every 64-bit ARM processor has: 16 bytes at a time. NEON has no
// instruction that gathers each byte's top bit, so high_bits weighs the bytes and adds them up in
// each half.
#include <arm_neon.h>

#include <cstdint>

#include "../kernel_set.hpp"
#include "../kernels.hpp"

namespace text_case::detail::simd {
namespace {

// Wraps NEON intrinsics as the static operations that the kernel templates take as their vector
// set, so one algorithm source can be built for this processor. All vectors are passed as sixteen
// bytes; the operations on 16-bit lanes reinterpret them on the way in and out, which costs no
// conversion. Comparisons answer with all ones or all zeros in a lane, and high_bits turns such an
// answer into an integer with bit i for byte i. Wide work goes through widen_low and widen_high,
// then back through one of the two narrowing functions.
struct neon {
    using vector = uint8x16_t;
    using mask = std::uint32_t;
    static constexpr unsigned width = 16;

    static vector load(const char* at) {
        return vld1q_u8(reinterpret_cast<const std::uint8_t*>(at));
    }
    static void store(char* at, vector v) { vst1q_u8(reinterpret_cast<std::uint8_t*>(at), v); }
    static vector zero() { return vdupq_n_u8(0); }
    static vector splat8(int value) { return vdupq_n_u8(static_cast<std::uint8_t>(value)); }
    static vector splat16(int value) {
        return vreinterpretq_u8_u16(vdupq_n_u16(static_cast<std::uint16_t>(value)));
    }
    static vector first_byte(bool set) { return vsetq_lane_u8(set ? 0xFF : 0, zero(), 0); }

    static vector bit_and(vector a, vector b) { return vandq_u8(a, b); }
    static vector bit_or(vector a, vector b) { return vorrq_u8(a, b); }
    static vector bit_xor(vector a, vector b) { return veorq_u8(a, b); }
    // The intrinsic clears in its first operand the bits set in its second, hence the swapped
    // arguments: the result is v & ~mask_bytes.
    static vector bit_andnot(vector mask_bytes, vector v) { return vbicq_u8(v, mask_bytes); }
    static vector select(vector mask_bytes, vector a, vector b) {
        return vbslq_u8(mask_bytes, a, b);
    }
    static mask high_bits(vector v) {
        constexpr std::uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,  // NOLINT(*-c-arrays)
                                              1, 2, 4, 8, 16, 32, 64, 128};
        // The test makes each byte with its top bit set 0xFF, so the AND leaves its whole weight.
        // A half sums to at most 255 and cannot overflow: byte 9 alone gives 2 in the upper half,
        // shifted to 0x200, bit 9.
        const uint8x16_t set = vandq_u8(vtstq_u8(v, vdupq_n_u8(0x80)), vld1q_u8(weights));
        return static_cast<mask>(vaddv_u8(vget_low_u8(set))) |
               static_cast<mask>(vaddv_u8(vget_high_u8(set))) << 8U;
    }

    static vector in_range_u8(vector v, int first, int last) {
        // Bytes below first wrap to large values, so one unsigned comparison tests both bounds:
        // for 'a' to 'z', '@' becomes 0xDF, above 25. It needs first <= last.
        return vcleq_u8(vsubq_u8(v, splat8(first)), splat8(last - first));
    }
    static vector equal8(vector a, vector b) { return vceqq_u8(a, b); }
    static vector add8(vector a, vector b) { return vaddq_u8(a, b); }
    // A byte of 0x80 or more gives its low four bits' entry.
    static vector lookup_low_nibble(const nibble_table& table, vector v) {
        // Without the AND, an index above 15 would read as 0.
        return vqtbl1q_u8(vld1q_u8(table.data()), vandq_u8(v, splat8(0x0F)));
    }
    static vector shuffle_first16(vector source, vector indices) {
        return vqtbl1q_u8(source, indices);
    }
    // Byte i of the result is byte i - 1 of v, and byte 0 is zero.
    static vector shift_in_byte(vector v) { return vextq_u8(zero(), v, 15); }
    static vector shift_out_byte(vector v) { return vextq_u8(v, zero(), 1); }

    static vector widen_low(vector v) { return vreinterpretq_u8_u16(vmovl_u8(vget_low_u8(v))); }
    static vector widen_high(vector v) { return vreinterpretq_u8_u16(vmovl_high_u8(v)); }
    static vector narrow_masks(vector low, vector high) {
        // Signed saturation keeps 0xFFFF (-1) as 0xFF and 0 as 0. Lanes must be whole masks:
        // 0x00FF would become 0x7F and lose its top bit.
        return vreinterpretq_u8_s8(vcombine_s8(vqmovn_s16(vreinterpretq_s16_u8(low)),
                                               vqmovn_s16(vreinterpretq_s16_u8(high))));
    }
    static vector narrow_values(vector low, vector high) {
        // Lanes are read as signed and clamped to 0 to 255, not truncated.
        return vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(low)),
                           vqmovun_s16(vreinterpretq_s16_u8(high)));
    }
    static vector in_range_i16(vector v, int first, int last) {
        // Moved to start at 0, the range is all that lies at or below one unsigned bound.
        const uint16x8_t moved =
            vsubq_u16(vreinterpretq_u16_u8(v), vdupq_n_u16(static_cast<std::uint16_t>(first)));
        return vreinterpretq_u8_u16(
            vcleq_u16(moved, vdupq_n_u16(static_cast<std::uint16_t>(last - first))));
    }
    static vector greater16(vector v, int value) {
        // Signed, so a lane of 0x8000 or more counts as negative.
        return vreinterpretq_u8_u16(
            vcgtq_s16(vreinterpretq_s16_u8(v), vdupq_n_s16(static_cast<std::int16_t>(value))));
    }
    static vector equal16(vector a, vector b) {
        return vreinterpretq_u8_u16(vceqq_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
    }
    static vector add16(vector a, vector b) {
        return vreinterpretq_u8_u16(vaddq_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
    }
    static vector shift_left16(vector v, int bits) {
        return vreinterpretq_u8_u16(
            vshlq_u16(vreinterpretq_u16_u8(v), vdupq_n_s16(static_cast<std::int16_t>(bits))));
    }
    static vector shift_right16(vector v, int bits) {
        // This shift takes its count from a vector, and a negative count shifts right; unsigned
        // lanes fill with zeros.
        return vreinterpretq_u8_u16(
            vshlq_u16(vreinterpretq_u16_u8(v), vdupq_n_s16(static_cast<std::int16_t>(-bits))));
    }
};

// Keeps caseless_lead_bytes on its table lookup; a set that fails this concept would silently take
// the comparisons instead.
static_assert(nibble_lookup_set<neon>);

}  // namespace

// A const at namespace scope is otherwise local to its source file, and the dispatch table could
// not link to it.
extern const kernels neon_kernels;
constinit const kernels neon_kernels = kernel_set<neon>("neon");

}  // namespace text_case::detail::simd
