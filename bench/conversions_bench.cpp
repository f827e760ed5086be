// The console's two conversions against the C library's on the same data, in one binary:
// - "%.3f": format_fixed3 against snprintf("%.3f"), on lap times and speeds as the program prints them;
// - "%f": scan_number with number_value against strtod followed by a cast to float, on typed speeds, which all
//   take the input conversion's one-operation path (see console_scan.h), and on long texts, which all take its
//   general path: speeds typed with 20 decimals, and speeds with an exponent beyond 10^22.
// bench/conversions.py runs it and prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "console_format.h"
#include "console_scan.h"

namespace {

constexpr std::size_t count = 4096;  // a power of two, for the index mask

// Speeds of 50 to 250 mph typed with up to three decimals, and the lap times they give on tracks of 0.5 to
// 2.7 miles, all as floats widened to double, the way the program prints them.
const std::vector<double>& printed_values() {
    static const std::vector<double> values = [] {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> speed(50.0f, 250.0f), length(0.5f, 2.7f);
        std::vector<double> v;
        for (std::size_t i = 0; i < count; i += 2) {
            const float s = speed(random);
            v.push_back(static_cast<double>(s));
            v.push_back(static_cast<double>(3600.0f / (s / length(random))));
        }
        return v;
    }();
    return values;
}

// Speeds of 50 to 250 mph, each printed with the formats in turn.
std::vector<std::string> speeds(std::initializer_list<const char*> formats) {
    std::mt19937 random(2);
    std::uniform_real_distribution<double> speed(50.0, 250.0);
    std::vector<std::string> t;
    char text[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, formats.begin()[i % formats.size()], speed(random));
        t.push_back(text);
    }
    return t;
}

const std::vector<std::string>& typed_speeds() {
    static const std::vector<std::string> texts = speeds({"%.3f", "%.2f", "%.1f", "%.0f"});
    return texts;
}

// 22 or 23 significant digits (more than 2^64 holds), or a decimal exponent of 24 or -26 for the integer of the
// digits.
const std::vector<std::string>& long_texts() {
    static const std::vector<std::string> texts = speeds({"%.20f", "%.3fe27", "%.1fe-25"});
    return texts;
}

void Format_Console(benchmark::State& state) {
    const std::vector<double>& values = printed_values();
    char text[format_fixed3_max];
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t n = format_fixed3(values[i++ & (count - 1)], text);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(text);
    }
}

void Format_Snprintf(benchmark::State& state) {
    const std::vector<double>& values = printed_values();
    char text[format_fixed3_max + 1];
    std::size_t i = 0;
    for (auto _ : state) {
        const int n = std::snprintf(text, sizeof text, "%.3f", values[i++ & (count - 1)]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(text);
    }
}

void scan_console(benchmark::State& state, const std::vector<std::string>& texts) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ & (count - 1)];
        const NumberScan scan = scan_number(text.data(), text.size());
        float value = number_value(text.data(), scan.length);
        benchmark::DoNotOptimize(value);
    }
}

void scan_strtod(benchmark::State& state, const std::vector<std::string>& texts) {
    std::size_t i = 0;
    for (auto _ : state) {
        char* end;
        float value = static_cast<float>(std::strtod(texts[i++ & (count - 1)].c_str(), &end));
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(end);
    }
}

void Scan_Console(benchmark::State& state) { scan_console(state, typed_speeds()); }
void Scan_Strtod(benchmark::State& state) { scan_strtod(state, typed_speeds()); }
void Scan_Console_Long(benchmark::State& state) { scan_console(state, long_texts()); }
void Scan_Strtod_Long(benchmark::State& state) { scan_strtod(state, long_texts()); }

BENCHMARK(Format_Console);
BENCHMARK(Format_Snprintf);
BENCHMARK(Scan_Console);
BENCHMARK(Scan_Strtod);
BENCHMARK(Scan_Console_Long);
BENCHMARK(Scan_Strtod_Long);

}  // namespace

BENCHMARK_MAIN();
