// Fold-and-parse throughput over long delay texts: the time per byte should
// stay flat from 1 KiB to 64 MiB.
//   cmake --preset native && cmake --build --preset native --target delay_conversion_bench
//   build/native/bench/delay_conversion_bench

#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "clicker/delay_conversion.h"

namespace {

std::string SpacesThenDigits(size_t size) {
    std::string text(size / 2, ' ');
    text.append(size - text.size(), '7');
    return text;
}

// The same in GBK: ideographic spaces, then full-width sevens.
std::string FullWidthSpacesThenDigits(size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + 2 <= size / 2) text += "\xA1\xA1";
    while (text.size() + 2 <= size) text += "\xA3\xB7";
    return text;
}

// Reading stops at the first byte that cannot start a number, so this
// measures how little of a long text is looked at, not a throughput.
std::string RandomBytes(size_t size) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(1, 255);  // no terminator inside
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

template <std::string (*Make)(size_t)>
void TextToNumberOver(benchmark::State& state) {
    const std::string text = Make(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(clicker::TextToNumber(text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(TextToNumberOver<SpacesThenDigits>)->Name("spaces_then_digits")->RangeMultiplier(8)->Range(1 << 10, 64 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TextToNumberOver<FullWidthSpacesThenDigits>)->Name("full_width_spaces_then_digits")->RangeMultiplier(8)
    ->Range(1 << 10, 64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextToNumberOver<RandomBytes>)->Name("random_bytes")->RangeMultiplier(8)->Range(1 << 10, 64 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
