// Checks the console's "%.3f" against the independent oracle on every non-negative finite float, zero
// included: bit patterns 0x00000000 to 0x7F7FFFFF, 2,139,095,040 values, each widened to double as the program
// prints it. Spreads the work over every core, shows its progress on the standard error, prints every mismatch
// and the count checked, and exits with status 1 on any mismatch.
//
// Usage: exhaustive_fixed3 [--stride N]   (every N-th pattern only, for a quick run)

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console_format.h"
#include "fixed3_oracle.h"

namespace {

constexpr std::uint64_t patterns = 0x7F800000;  // 0x7F800000 itself is infinity: one past the last finite
constexpr std::uint64_t block = 1 << 20;        // patterns a thread takes at a time

std::atomic<std::uint64_t> next_block{0};
std::atomic<std::uint64_t> checked{0};
std::atomic<std::uint64_t> mismatches{0};
std::mutex report;

void check_blocks(std::uint64_t stride) {
    for (;;) {
        const std::uint64_t first = next_block.fetch_add(block);
        if (first >= patterns) return;
        const std::uint64_t last = first + block < patterns ? first + block : patterns;
        std::uint64_t count = 0;
        // A 64-bit counter: the loop cannot wrap around at the top of the range.
        for (std::uint64_t bits = (first + stride - 1) / stride * stride; bits < last; bits += stride) {
            const auto pattern = static_cast<std::uint32_t>(bits);
            float value;
            std::memcpy(&value, &pattern, sizeof value);
            char text[format_fixed3_max];
            const std::string got(text, format_fixed3(static_cast<double>(value), text));
            const std::string want = fixed3_oracle(static_cast<double>(value));
            ++count;
            if (got != want) {
                mismatches.fetch_add(1);
                const std::lock_guard<std::mutex> lock(report);
                std::printf("MISMATCH 0x%08" PRIX32 " %a: got %s, want %s\n", pattern, static_cast<double>(value),
                            got.c_str(), want.c_str());
                std::fflush(stdout);
            }
        }
        checked.fetch_add(count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t stride = 1;
    if (argc == 3 && std::strcmp(argv[1], "--stride") == 0) stride = std::strtoull(argv[2], nullptr, 10);
    if ((argc != 1 && argc != 3) || stride == 0) {
        std::fprintf(stderr, "usage: exhaustive_fixed3 [--stride N]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
    // This WebAssembly has no threads: one pass, without the progress line.
    const unsigned cores = 1;
    check_blocks(stride);
#else
    const unsigned cores = std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 1;
    const std::uint64_t total = (patterns + stride - 1) / stride;
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < cores; ++i) workers.emplace_back(check_blocks, stride);

    std::thread progress([&] {
        while (checked.load() < total) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "\r%12" PRIu64 " of %" PRIu64 " checked (%5.1f%%), %" PRIu64 " mismatches, %.0f s",
                         checked.load(), total,
                         100.0 * static_cast<double>(checked.load()) / static_cast<double>(total), mismatches.load(),
                         seconds);
        }
        std::fputc('\n', stderr);
    });
    for (std::thread& worker : workers) worker.join();
    progress.join();
#endif

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("checked %" PRIu64 " floats (stride %" PRIu64 ") on %u threads in %.1f s: %" PRIu64 " mismatches\n",
                checked.load(), stride, cores, seconds, mismatches.load());
    return mismatches.load() == 0 ? 0 : 1;
}
