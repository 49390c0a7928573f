// Fold-and-parse throughput over long delay texts: the time per byte should
// stay flat from 1 KiB to 64 MiB. Then the time for one number of each shape
// the rounding meets: a short delay, the extremes of the range, and the
// longest digit strings that are still read whole.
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

// The digits of 5^power: 5^1075 is 2^-1075, half the smallest subnormal,
// written as an integer.
std::string PowerOfFive(int power) {
    std::string digits = "1";
    for (int i = 0; i < power; ++i) {
        int carry = 0;
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
            const int product = (*digit - '0') * 5 + carry;
            *digit = static_cast<char>('0' + product % 10);
            carry = product / 10;
        }
        if (carry != 0) digits.insert(digits.begin(), static_cast<char>('0' + carry));
    }
    return digits;
}

void TextToNumberOf(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(clicker::TextToNumber(text.c_str()));
}

BENCHMARK_CAPTURE(TextToNumberOf, delay_100, std::string("100"));
BENCHMARK_CAPTURE(TextToNumberOf, tenth, std::string("0.1"));
BENCHMARK_CAPTURE(TextToNumberOf, largest_finite, std::string("1.7976931348623157e308"));
BENCHMARK_CAPTURE(TextToNumberOf, smallest_subnormal, std::string("4.9406564584124654e-324"));
BENCHMARK_CAPTURE(TextToNumberOf, half_smallest_subnormal_752_digits, PowerOfFive(1075) + "e-1075");
BENCHMARK_CAPTURE(TextToNumberOf, digits_past_the_kept_ones, std::string(800, '9') + "e-1100");

}  // namespace

BENCHMARK_MAIN();
