// Speed of the number formatter and parser on a fixed spread of values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "values/number_text.h"

namespace {

// Times number formatting and parsing on 1024 doubles from 1e-20 up to about 1e21, drawn with a
// fixed seed, and integer parsing on six short strings. The benchmarks on the doubles call
// memory::Initialise first, prepare their input before the timed loop and then walk through it in
// a circle.
std::vector<double> Numbers() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::vector<double> numbers;
  // The count is a power of two so that k & 1023 wraps: 1024 gives 0 again.
  for (int k = 0; k < 1024; ++k) numbers.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  return numbers;
}

void BM_FormatNumber(benchmark::State& state) {
  kolvo::memory::Initialise();
  std::vector<double> numbers = Numbers();
  size_t k = 0;
  for (auto _ : state) {
    char text[kolvo::kNumberTextCapacity];
    benchmark::DoNotOptimize(kolvo::FormatNumber(numbers[k++ & 1023], text));
    // Makes the compiler assume the buffer is read, so the writes to it are not dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatNumber);

void BM_NumberToText(benchmark::State& state) {
  kolvo::memory::Initialise();
  std::vector<double> numbers = Numbers();
  size_t k = 0;
  for (auto _ : state) {
    kolvo::TextValue text = kolvo::NumberToText(numbers[k++ & 1023]);
    benchmark::DoNotOptimize(text.Data());
  }
}
BENCHMARK(BM_NumberToText);

void BM_TextToNumber(benchmark::State& state) {
  kolvo::memory::Initialise();
  std::vector<std::string> texts;
  for (double x : Numbers()) {
    kolvo::TextValue text = kolvo::NumberToText(x);
    // Copied to plain strings before the loop, so that only the parsing is timed.
    texts.emplace_back(text.CStr(), static_cast<size_t>(text.Length()));
  }
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kolvo::TextToNumber(texts[k++ & 1023].c_str()));
}
BENCHMARK(BM_TextToNumber);

void BM_TextToInteger(benchmark::State& state) {
  const char* texts[] = {"0", "42", "-17", "2147483647", "  +123456", "99999999999"};
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kolvo::TextToInteger(texts[k++ % 6]));
}
BENCHMARK(BM_TextToInteger);

}  // namespace
