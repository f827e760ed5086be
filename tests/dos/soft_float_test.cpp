// The DOS build's floating-point routines (dos/soft_float.h) against the host's own IEEE 754 arithmetic (SSE on
// x86-64), bit for bit: the sign of a zero, subnormals, infinities and each NaN's payload included. Every case
// set is the edges of each format (zeros, subnormals, the smallest and largest normals, infinities, quiet and
// signalling NaNs with payloads, the program's own constants), each edge against each other, and random values
// drawn so that every kind of rounding comes up: any bits at all, significands on the same scale, and divisions
// by powers of two into the subnormals, which land on exact ties. With KORVANE2_EXHAUSTIVE every float goes
// through each one-operand routine and 10^9 pairs through each two-operand one, on every core.
#include "dos/soft_float.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// The host's own operations on the bits, kept from the compiler's constant folding (whose NaNs need not be the
// processor's), the product with a as the first operand, as the routines take it where both are NaNs.
template <typename T>
T opaque(T x) {
    if constexpr (std::is_floating_point_v<T>) {
#if defined(__x86_64__)
        __asm__ __volatile__("" : "+x"(x));
#else
        __asm__ __volatile__("" : "+m"(x));
#endif
    } else {
        __asm__ __volatile__("" : "+r"(x));
    }
    return x;
}
float f(std::uint32_t bits) { return opaque(std::bit_cast<float>(bits)); }
double d(std::uint64_t bits) { return opaque(std::bit_cast<double>(bits)); }
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(opaque(x)); }
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(opaque(x)); }

std::uint32_t host_divide(std::uint32_t a, std::uint32_t b) { return bits(f(a) / f(b)); }
std::uint64_t host_divide(std::uint64_t a, std::uint64_t b) { return bits(d(a) / d(b)); }
std::uint64_t host_multiply(std::uint64_t a, std::uint64_t b) {
    double x = d(a);
#if defined(__x86_64__)
    __asm__("mulsd %1, %0" : "+x"(x) : "x"(d(b)));
#else
    x = x * d(b);
#endif
    return bits(x);
}
std::uint64_t host_widen(std::uint32_t a) { return bits(static_cast<double>(f(a))); }
std::uint32_t host_narrow(std::uint64_t a) { return bits(static_cast<float>(d(a))); }
std::uint64_t host_from_unsigned(std::uint64_t a) { return bits(static_cast<double>(opaque(a))); }
// The three answers the program's comparisons get: a > b, a <= b, and whether a and b are ordered at all.
struct Order {
    bool above;
    bool at_most;
};
Order host_order(std::uint32_t a, std::uint32_t b) { return {f(a) > f(b), f(a) <= f(b)}; }
Order routine_order(std::uint32_t a, std::uint32_t b) {
    const int order = soft_float::compare(a, b);
    return {order == 1, order == -1 || order == 0};
}

// A deterministic source of 64 random bits (splitmix64).
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
};

// The edges of float: each with both signs.
std::vector<std::uint32_t> float_edges() {
    const std::uint32_t magnitudes[] = {
        0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x00200000, 0x003FFFFF, 0x00400000, 0x007FFFFE, 0x007FFFFF,
        0x00800000, 0x00800001, 0x00FFFFFF, 0x01000000, 0x0C000000, 0x33800000, 0x34000000, 0x3EAAAAAB, 0x3F000000,
        0x3F7FFFFF, 0x3F800000, 0x3F800001, 0x3FFFFFFF, 0x40000000, 0x40400000, 0x41200000, 0x4B000000, 0x4B7FFFFF,
        0x4B800000, 0x5F000000, 0x7E800000, 0x7F000000, 0x7F7FFFFE, 0x7F7FFFFF, 0x7F800000, 0x7F800001, 0x7FA00000,
        0x7FBFFFFF, 0x7FC00000, 0x7FC00001, 0x7FFFFFFF,
        // The program's constants: 3600 and the tracks' lengths in miles, 0.561333 and 2.701893.
        0x45610000, 0x3F0FB3D9, 0x402CEC42};
    std::vector<std::uint32_t> edges;
    for (const std::uint32_t m : magnitudes) {
        edges.push_back(m);
        edges.push_back(m | soft_float::Single::sign);
    }
    return edges;
}

std::vector<std::uint64_t> double_edges() {
    const std::uint64_t magnitudes[] = {
        0x0000000000000000, 0x0000000000000001, 0x0000000000000002, 0x0000000000000003, 0x0008000000000000,
        0x000FFFFFFFFFFFFF, 0x0010000000000000, 0x0010000000000001, 0x001FFFFFFFFFFFFF, 0x0020000000000000,
        0x3CA0000000000000, 0x3CB0000000000000, 0x3FD5555555555555, 0x3FE0000000000000, 0x3FEFFFFFFFFFFFFF,
        0x3FF0000000000000, 0x3FF0000000000001, 0x3FFFFFFFFFFFFFFF, 0x4000000000000000, 0x4008000000000000,
        0x4024000000000000, 0x4330000000000000, 0x433FFFFFFFFFFFFF, 0x4340000000000000, 0x44B52D02C7E14AF6,
        0x7FD0000000000000, 0x7FE0000000000000, 0x7FEFFFFFFFFFFFFE, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000,
        0x7FF0000000000001, 0x7FF4000000000000, 0x7FF7FFFFFFFFFFFF, 0x7FF8000000000000, 0x7FF8000000000001,
        0x7FFFFFFFFFFFFFFF,
        // Doubles at the edges of float: its largest, its halfway point to 2^128, its smallest subnormal and the
        // halfway point below it, the smallest normal float.
        0x47EFFFFFE0000000, 0x47EFFFFFF0000000, 0x47EFFFFFEFFFFFFF, 0x36A0000000000000, 0x3690000000000000,
        0x3690000000000001, 0x368FFFFFFFFFFFFF, 0x3810000000000000, 0x380FFFFFF0000000,
        // The scan's operands: a typed speed's digits and the powers of ten, 112345 and 10^3, 10^22.
        0x40FB6D9000000000, 0x408F400000000000};
    std::vector<std::uint64_t> edges;
    for (const std::uint64_t m : magnitudes) {
        edges.push_back(m);
        edges.push_back(m | soft_float::Double::sign);
    }
    return edges;
}

// Random operands of three kinds, in turn: any bits at all; a random significand at an exponent near 1, so that
// quotients and products stay normal and exercise the rounding itself; and such a value with, as the second
// operand, a power of two far up or far down, which puts the result among the subnormals (where halfway cases
// are common) or beyond the largest value.
std::uint32_t random_float(Random& random, int kind, bool second) {
    const auto r = static_cast<std::uint32_t>(random.next());
    const std::uint32_t sign = r & soft_float::Single::sign;
    if (kind == 0) return r;
    if (kind == 1 || !second) return sign | (r & soft_float::Single::fraction) | ((0x70 + (r >> 23) % 32) << 23);
    const std::uint32_t distance = 100 + (r >> 8) % 60;
    return sign | (((r & 1) != 0 ? 0x7F + distance : 0x7F - distance) << 23);
}
std::uint64_t random_double(Random& random, int kind, bool second) {
    const std::uint64_t r = random.next();
    const std::uint64_t sign = r & soft_float::Double::sign;
    if (kind == 0) return r;
    if (kind == 1 || !second) return sign | (r & soft_float::Double::fraction) | ((0x3E0 + (r >> 52) % 64) << 52);
    const std::uint64_t distance = 990 + (r >> 8) % 90;
    return sign | (((r & 1) != 0 ? 0x3FF + distance : 0x3FF - distance) << 52);
}

// Runs check(index) for index in [0, count) on every core; each returns an empty string or a mismatch. The first
// few mismatches are reported.
void on_every_core(std::uint64_t count, const std::function<std::string(std::uint64_t)>& check) {
    const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex report;
    std::vector<std::string> first;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (std::uint64_t i = t; i < count; i += threads) {
                std::string mismatch = check(i);
                if (mismatch.empty()) continue;
                if (mismatches++ < 5) {
                    const std::lock_guard<std::mutex> lock(report);
                    first.push_back(std::move(mismatch));
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::string& mismatch : first) ADD_FAILURE() << mismatch;
    EXPECT_EQ(mismatches.load(), 0U);
}

std::string hex(std::uint64_t x) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, x);
    return text;
}

template <typename Bits>
std::string differs(const char* what, Bits a, Bits b, Bits routine, Bits host) {
    if (routine == host) return {};
    return std::string(what) + " " + hex(a) + ", " + hex(b) + ": routine " + hex(routine) + ", host " + hex(host);
}
template <typename Bits, typename Result>
std::string differs(const char* what, Bits a, Result routine, Result host) {
    if (routine == host) return {};
    return std::string(what) + " " + hex(a) + ": routine " + hex(routine) + ", host " + hex(host);
}

// The pairs of a two-operand routine: every edge with every edge, then random pairs of the three kinds in turn.
template <typename Bits>
void check_pairs(const std::vector<Bits>& edges, std::uint64_t random_pairs, Bits (*random_value)(Random&, int, bool),
                 const std::function<std::string(Bits, Bits)>& check) {
    const std::uint64_t n = edges.size();
    on_every_core(n * n, [&](std::uint64_t i) { return check(edges[i / n], edges[i % n]); });
    on_every_core(random_pairs, [&](std::uint64_t i) {
        Random random{i * 0x2545F4914F6CDD1D};
        const int kind = static_cast<int>(i % 3);
        const Bits a = random_value(random, kind, false);
        return check(a, random_value(random, kind, true));
    });
}

#ifdef KORVANE2_EXHAUSTIVE
constexpr std::uint64_t random_pairs = 1000000000;
#else
constexpr std::uint64_t random_pairs = 5000000;
#endif
constexpr std::uint64_t every_float = std::uint64_t{1} << 32;

std::string check_float_quotient(std::uint32_t a, std::uint32_t b) {
    return differs("float quotient", a, b, soft_float::divide(a, b), host_divide(a, b));
}
std::string check_double_quotient(std::uint64_t a, std::uint64_t b) {
    return differs("double quotient", a, b, soft_float::divide(a, b), host_divide(a, b));
}
std::string check_double_product(std::uint64_t a, std::uint64_t b) {
    return differs("double product", a, b, soft_float::multiply(a, b), host_multiply(a, b));
}
std::string check_order(std::uint32_t a, std::uint32_t b) {
    const Order routine = routine_order(a, b);
    const Order host = host_order(a, b);
    if (routine.above == host.above && routine.at_most == host.at_most) return {};
    return "order of " + hex(a) + ", " + hex(b) + ": routine " + std::to_string(soft_float::compare(a, b));
}

TEST(SoftFloat, FloatQuotientsAreTheHostsBitForBit) {
    check_pairs<std::uint32_t>(float_edges(), random_pairs, random_float, check_float_quotient);
}

TEST(SoftFloat, DoubleQuotientsAreTheHostsBitForBit) {
    check_pairs<std::uint64_t>(double_edges(), random_pairs, random_double, check_double_quotient);
}

TEST(SoftFloat, DoubleProductsAreTheHostsBitForBit) {
    check_pairs<std::uint64_t>(double_edges(), random_pairs, random_double, check_double_product);
}

TEST(SoftFloat, FloatComparisonsOrderAsTheHostsDo) {
    check_pairs<std::uint32_t>(float_edges(), random_pairs, random_float, check_order);
#ifdef KORVANE2_EXHAUSTIVE
    // Every float against the values the program compares with (zero and the largest float) and the other edges
    // of the order, both ways.
    const std::uint32_t sides[] = {0x00000000, 0x80000000, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000,
                                   0xFF800000, 0x3F800000, 0x00000001, 0x7FC00000};
    on_every_core(every_float, [&](std::uint64_t i) {
        const auto a = static_cast<std::uint32_t>(i);
        for (const std::uint32_t b : sides) {
            std::string mismatch = check_order(a, b) + check_order(b, a);
            if (!mismatch.empty()) return mismatch;
        }
        return std::string();
    });
#endif
}

// Every float (with KORVANE2_EXHAUSTIVE), or the floats at a stride that visits every exponent and both signs,
// with all the subnormals and the NaNs' payloads near their edges.
#ifdef KORVANE2_EXHAUSTIVE
constexpr std::uint64_t float_stride = 1;
#else
constexpr std::uint64_t float_stride = 997;
#endif
std::uint32_t float_number(std::uint64_t i) {
    constexpr std::uint64_t strided = every_float / float_stride;
    if (i < strided) return static_cast<std::uint32_t>(i * float_stride);
    i -= strided;  // then the 2 * 2^16 smallest subnormals and the NaNs just above infinity, with both signs
    const auto low = static_cast<std::uint32_t>(i & 0xFFFF);
    return ((i >> 16) & 1 ? soft_float::Single::infinity + 1 : 0) + low +
           ((i >> 17) & 1 ? soft_float::Single::sign : 0);
}
constexpr std::uint64_t float_numbers = every_float / float_stride + (float_stride == 1 ? 0 : 4 * 65536);

TEST(SoftFloat, FloatsWidenToTheHostsDoubles) {
    on_every_core(float_numbers, [](std::uint64_t i) {
        const std::uint32_t a = float_number(i);
        return differs("widened", a, soft_float::widen(a), host_widen(a));
    });
}

// For each float x: x widened, and the doubles around the halfway points to its neighbours, where the rounding
// turns: a double below each, each itself (a tie) and a double above, and a double with low bits of chance.
TEST(SoftFloat, DoublesNarrowToTheHostsFloats) {
    for (const std::uint64_t a : double_edges()) {
        EXPECT_EQ(soft_float::narrow(a), host_narrow(a)) << hex(a);
    }
    on_every_core(float_numbers, [](std::uint64_t i) {
        const std::uint32_t x = float_number(i);
        const std::uint64_t wide = host_widen(x);
        const std::uint64_t low_bits = Random{i}.next() & 0x1FFFFFFF;
        const std::uint64_t half = std::uint64_t{1} << 28;  // half a float's last place, in a double's fraction
        const std::uint64_t cases[] = {wide,        wide + half - 1, wide + half,    wide + half + 1, wide - half - 1,
                                       wide - half, wide - half + 1, wide ^ low_bits};
        for (const std::uint64_t a : cases) {
            std::string mismatch = differs("narrowed", a, soft_float::narrow(a), host_narrow(a));
            if (!mismatch.empty()) return mismatch;
        }
        return std::string();
    });
}

// Integers at the edges of the doubles' precision (each power of two and its neighbours, the ties past 2^53),
// then random ones of every length; with KORVANE2_EXHAUSTIVE, every 32-bit integer on its own and as the high
// half of one whose low half is of chance.
TEST(SoftFloat, UnsignedIntegersBecomeTheHostsDoubles) {
    for (int shift = 0; shift < 64; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << shift;
        for (const std::uint64_t a : {power, power - 1, power + 1, power * 3, power | (power >> 1) | 1, ~power}) {
            EXPECT_EQ(soft_float::from_unsigned(a), host_from_unsigned(a)) << hex(a);
        }
    }
    on_every_core(random_pairs, [](std::uint64_t i) {
        const std::uint64_t a = Random{i}.next() >> (i % 64);
        return differs("integer", a, soft_float::from_unsigned(a), host_from_unsigned(a));
    });
#ifdef KORVANE2_EXHAUSTIVE
    on_every_core(every_float, [](std::uint64_t i) {
        const std::uint64_t a = (i << 32) | (Random{i}.next() & 0xFFFFFFFF);
        return differs("integer", i, soft_float::from_unsigned(i), host_from_unsigned(i)) +
               differs("integer", a, soft_float::from_unsigned(a), host_from_unsigned(a));
    });
#endif
}

}  // namespace
