// Speed of the repeated-sequence search and the cipher, with the pairwise search and a plain
// std::sort of as many 64-bit integers as yardsticks, and the peak memory of a whole Search.
#include "cipher.h"
#include "fake_services.h"
#include "reference.h"
#include "repeats.h"
#include "window_logic.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>

// Allocation accounting for the memory figures: every allocation of this program goes through
// these, so the peak during a Search is exact.
namespace {
// Bytes handed out by allocate and not yet released, and the highest value that count has reached
// since peakBytes was last reset.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries a header of sizeof(std::max_align_t) bytes holding the requested size, so the
// returned pointer keeps malloc's alignment and release knows what to subtract. With a 16-byte
// header, new of 100 bytes mallocs 116 and returns the address 16 bytes in.
void* allocate(std::size_t size) {
    void* p = std::malloc(size + sizeof(std::max_align_t));
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(p) = size;
    const std::size_t live = liveBytes += size;
    std::size_t peak = peakBytes.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once this live count is
    // stored or another thread has stored one at least as large.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(p) + sizeof(std::max_align_t);
}

// Deleting null must do nothing, and it never went through allocate, so it has no header to read.
void release(void* q) {
    if (q == nullptr) {
        return;
    }
    // Steps back over the header that allocate put in front, to read the size and free the block
    // malloc returned.
    void* p = static_cast<char*>(q) - sizeof(std::max_align_t);
    liveBytes -= *static_cast<std::size_t*>(p);
    std::free(p);
}
} // namespace

// Replacing the global forms sends the program's new and delete through the accounting; the sized
// deletes ignore their size and use the header instead.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

// A fixed seed gives the same text on each run, so results from different runs compare like with
// like.
std::u32string randomCapitals(std::size_t length, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> letter(0, 25);
    std::u32string text(length, U'A');
    for (char32_t& c : text) {
        c = U'A' + static_cast<char32_t>(letter(random));
    }
    return text;
}

void findRepeatsFast(benchmark::State& state) {
    const std::u32string text = randomCapitals(static_cast<std::size_t>(state.range(0)));
    const auto n = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(findRepeats(text, n));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void findRepeatsPairwise(benchmark::State& state) {
    const std::u32string text = randomCapitals(static_cast<std::size_t>(state.range(0)));
    const auto n = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(referenceRepeats(text, n));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void encrypt(benchmark::State& state) {
    std::u32string plaintext = randomCapitals(static_cast<std::size_t>(state.range(0)), 2);
    // Positions 0, 6, 12 and so on become spaces, which leaves five letters between them.
    for (std::size_t i = 0; i < plaintext.size(); i += 6) {
        plaintext[i] = U' '; // words of five letters, as a plaintext usually comes
    }
    const std::u32string key = U"TAMBURO";
    for (auto _ : state) {
        benchmark::DoNotOptimize(encryptVigenere(plaintext, key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sortYardstick(benchmark::State& state) {
    std::mt19937_64 random(3);
    std::vector<std::uint64_t> numbers(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The numbers are refilled while timing is paused, so each timed sort starts from unsorted
        // data rather than from the previous iteration's sorted output.
        state.PauseTiming();
        for (std::uint64_t& x : numbers) {
            x = random();
        }
        state.ResumeTiming();
        std::sort(numbers.begin(), numbers.end());
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A whole Search command on a ciphertext box of L random capitals: the peak of the memory it
// allocates beyond the fields it starts with, per character of the text.
void searchPeakMemory(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        WindowFields fields;
        fields.txtSifr = randomCapitals(length);
        const std::string n = std::to_string(state.range(1));
        fields.txtPocetZnakov.assign(n.begin(), n.end());
        FakeServices services;
        // Setting the peak to the current live count measures only what runSearch allocates beyond
        // the fields and services made before it. A peak 400,000,000 bytes above before on
        // 10,000,000 characters gives 40 bytes per character.
        const std::size_t before = liveBytes.load();
        peakBytes = before;
        state.ResumeTiming();
        runSearch(fields, services);
        state.PauseTiming();
        state.counters["peak_bytes_per_char"] =
            static_cast<double>(peakBytes.load() - before) / static_cast<double>(length);
        state.counters["report_chars"] = static_cast<double>(fields.txtZnaky.size());
        state.ResumeTiming();
    }
}

} // namespace

// The pairwise search runs once per size and only at small sizes, where the fast search is timed
// on the same inputs for comparison.
BENCHMARK(findRepeatsPairwise)
    ->ArgsProduct({{2'000, 8'000, 32'766}, {3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(findRepeatsFast)
    ->ArgsProduct({{2'000, 8'000, 32'766}, {3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(findRepeatsFast)
    ->ArgsProduct({{100'000, 1'000'000, 10'000'000}, {1, 3, 8, 20, 99}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sortYardstick)
    ->Arg(2'000)
    ->Arg(8'000)
    ->Arg(32'766)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(encrypt)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
// A single iteration means the counters describe exactly one Search.
BENCHMARK(searchPeakMemory)
    ->ArgsProduct({{10'000'000}, {3, 20}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
