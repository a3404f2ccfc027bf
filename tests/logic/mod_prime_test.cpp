/*
 * Checks the prime-modulus arithmetic: both multiplication routines are compared with a slow
 * product built only from modular addition, over edge values and seeded random ones, and a few
 * known results of mul, sub and pow are checked.
 */
#include "mod_prime.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Multiplication as repeated doubling and adding, each step below the prime: slow and plain.
std::uint64_t slowMul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t result = 0;
    // Doubling then adding walks b from its top bit down: for b = 5 (binary 101) the result goes
    // a, 2a, 4a + a = 5a.
    for (int bit = 63; bit >= 0; --bit) {
        result = modPrime::add(result, result);
        if ((b >> bit) & 1) {
            result = modPrime::add(result, a);
        }
    }
    return result;
}

TEST(ModPrime, BothMultiplicationsAgreeWithRepeatedDoubling) {
    const std::uint64_t p = modPrime::prime;
    std::vector<std::uint64_t> values = {
        0, 1, 2, 3, 0xffffffffULL, 0x100000000ULL, p - 1, p - 2, p / 2, std::uint64_t{1} << 60};
    // A fixed seed gives the same 200 random values on every run.
    std::mt19937_64 random(61);
    for (int i = 0; i < 200; ++i) {
        values.push_back(random() % p);
    }
    for (std::uint64_t a : values) {
        for (std::uint64_t b : values) {
            const std::uint64_t expected = slowMul(a, b);
            ASSERT_EQ(modPrime::mulHalves(a, b), expected) << a << " * " << b;
#if defined(__SIZEOF_INT128__)
            ASSERT_EQ(modPrime::mulWide(a, b), expected) << a << " * " << b;
#endif
        }
    }
}

TEST(ModPrime, KnownValues) {
    EXPECT_EQ(modPrime::mul(std::uint64_t{1} << 60, 2), 1u);                // 2^61 is 1
    EXPECT_EQ(modPrime::mul(modPrime::prime - 1, modPrime::prime - 1), 1u); // (-1)^2
    EXPECT_EQ(modPrime::sub(0, 1), modPrime::prime - 1);
    EXPECT_EQ(modPrime::pow(2, 61), 1u);
    EXPECT_EQ(modPrime::pow(3, 0), 1u);
}

} // namespace
