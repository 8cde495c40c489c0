#include "functions/factorial_table.h"

namespace kolvo {

double FactorialTable[kFactorialTableSize];

void BuildFactorialTable() {
  FactorialTable[0] = 0.0;
  FactorialTable[1] = 1.0;
  // Each entry is the double product of i and the entry before, as programs
  // have always seen it (171! overflows to +infinity).
  for (int i = 2; i < kFactorialTableSize; ++i) {
    FactorialTable[i] = static_cast<double>(i) * FactorialTable[i - 1];
  }
}

}  // namespace kolvo
