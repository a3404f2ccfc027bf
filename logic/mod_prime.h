#pragma once

#include <cstddef>
#include <cstdint>

// Arithmetic modulo the prime 2^61 - 1, for the rolling hash of the search. Inline in a header
// of its own so that both ways of multiplying can be checked against each other.
namespace modPrime {

inline constexpr std::uint64_t prime = (std::uint64_t{1} << 61) - 1;

// Folds a 128-bit product hi:lo below the prime: 2^61 is 1 modulo 2^61 - 1.
constexpr std::uint64_t fold(std::uint64_t hi, std::uint64_t lo) {
    const std::uint64_t folded = (lo & prime) + ((hi << 3) | (lo >> 61));
    return folded >= prime ? folded - prime : folded;
}

// The product from 32-bit halves, for compilers without a 128-bit type (MSVC).
constexpr std::uint64_t mulHalves(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask32 = 0xffffffffULL;
    const std::uint64_t p0 = (a & mask32) * (b & mask32);
    const std::uint64_t p1 = (a & mask32) * (b >> 32);
    const std::uint64_t p2 = (a >> 32) * (b & mask32);
    const std::uint64_t p3 = (a >> 32) * (b >> 32);
    const std::uint64_t mid = (p0 >> 32) + (p1 & mask32) + (p2 & mask32);
    const std::uint64_t lo = (p0 & mask32) | (mid << 32);
    const std::uint64_t hi = p3 + (p1 >> 32) + (p2 >> 32) + (mid >> 32);
    return fold(hi, lo);
}

#if defined(__SIZEOF_INT128__)
__extension__ using UInt128 = unsigned __int128;

constexpr std::uint64_t mulWide(std::uint64_t a, std::uint64_t b) {
    const UInt128 product = static_cast<UInt128>(a) * b;
    return fold(static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product));
}
#endif

// a and b below the prime.
constexpr std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    return mulWide(a, b);
#else
    return mulHalves(a, b);
#endif
}

constexpr std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum >= prime ? sum - prime : sum;
}

constexpr std::uint64_t sub(std::uint64_t a, std::uint64_t b) {
    return a >= b ? a - b : a + prime - b;
}

constexpr std::uint64_t pow(std::uint64_t base, std::size_t exponent) {
    std::uint64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) {
            result = mul(result, base);
        }
        base = mul(base, base);
        exponent >>= 1;
    }
    return result;
}

} // namespace modPrime
