#pragma once
// Factorials of 0..171 as doubles, built once at start-up. Entry 0 is 0.0, not
// 1; entry 170 is 170! and entry 171 has overflowed to +infinity.
namespace kolvo {

constexpr int kFactorialTableSize = 172;

extern double FactorialTable[kFactorialTableSize];

void BuildFactorialTable();

}  // namespace kolvo
