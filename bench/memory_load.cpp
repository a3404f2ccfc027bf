// A memory-heavy load to run beside a benchmark: reads and writes a buffer far larger than any
// cache, over and over, so that the memory bus and the shared cache are busy. Stops by itself
// after the given time.
// Usage: memory_load [megabytes, default 512] [seconds, default 600]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    const double seconds = argc > 2 ? std::strtod(argv[2], nullptr) : 600;
    if (megabytes == 0 || !(seconds > 0)) {
        std::fprintf(stderr, "usage: memory_load [megabytes] [seconds]\n");
        return 2;
    }
    std::vector<std::uint64_t> buffer(megabytes << 17, 1); // 8 bytes each
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    std::uint64_t passes = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::uint64_t& x : buffer) {
            x = x * 3 + passes;
        }
        ++passes;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Printing the buffer's first word keeps the compiler from dropping the passes.
    std::printf(
        "memory_load: %llu passes over %zu MB in %.1f s (%.1f GB/s read and written), %llu\n",
        static_cast<unsigned long long>(passes), megabytes, elapsed,
        static_cast<double>(passes * megabytes) / 1024.0 / elapsed,
        static_cast<unsigned long long>(buffer[0] & 0xff));
    return 0;
}
