#include "tools/loader_gen/loader_compress.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/loader_stream.h"

namespace kolvo {
namespace {

// A bit string written first bit first.
struct BitCode {
  uint32_t bits = 0;  // bit i is the i-th bit written
  int length = 0;
};

// Collects control bits into 16-bit words; the data bytes read while a word is
// current follow that word in the output.
class StreamWriter {
 public:
  void Bit(uint32_t bit) {
    if (used_ == 16) Flush();
    word_ |= (bit & 1u) << used_;
    ++used_;
    any_ = true;
  }
  void Bits(BitCode code) {
    for (int i = 0; i < code.length; ++i) Bit(code.bits >> i);
  }
  void Byte(uint8_t b) { pending_.push_back(b); }
  std::vector<uint8_t> Finish() {
    if (any_) Flush();
    return std::move(out_);
  }

 private:
  void Flush() {
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    out_.insert(out_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    word_ = 0;
    used_ = 0;
  }
  std::vector<uint8_t> out_;
  std::vector<uint8_t> pending_;
  uint32_t word_ = 0;
  int used_ = 0;
  bool any_ = false;
};

// The length code for L = 2..25: its parity bit, a 1 for every +2, and a
// closing 0 unless the last 1 came at 22 or more.
BitCode LengthCode(unsigned length) {
  BitCode code;
  const unsigned start = 2 + (length & 1u);
  code.bits = length & 1u;
  code.length = 1;
  for (unsigned l = start; l < length; l += 2) code.bits |= 1u << code.length++;
  if (length < 24) ++code.length;  // the closing 0
  return code;
}

// The distance's high part 0..31 by its shortest bit string, found by running
// the decoder's rule over every string of up to 7 bits.
int DecodeHigh(uint32_t bits, int length, int* used) {
  int pos = 0;
  auto next = [&]() -> int { return pos < length ? static_cast<int>((bits >> pos++) & 1u) : -1; };
  int bit = next();
  if (bit < 0) return -1;
  if (bit == 1) {
    *used = pos;
    return 0;
  }
  int high = 0;
  for (int i = 0; i < 3; ++i) {
    if ((bit = next()) < 0) return -1;
    high = high * 2 + bit;
  }
  if (high > 1) {
    if ((bit = next()) < 0) return -1;
    high = high * 2 + bit - 1;
    if (high > 6) {
      if ((bit = next()) < 0) return -1;
      high = high * 2 + bit - 7;
      if (high > 13) {
        if ((bit = next()) < 0) return -1;
        high = high * 2 + bit - 14;
      }
    }
  } else {
    high += 1;
  }
  *used = pos;
  return high;
}

const std::array<BitCode, 32>& HighCodes() {
  static const std::array<BitCode, 32> codes = [] {
    std::array<BitCode, 32> table{};
    for (int length = 1; length <= 7; ++length) {
      for (uint32_t bits = 0; bits < (1u << length); ++bits) {
        int used = 0;
        const int high = DecodeHigh(bits, length, &used);
        if (high >= 0 && used == length && table[high].length == 0) table[high] = BitCode{bits, length};
      }
    }
    return table;
  }();
  return codes;
}

unsigned LengthFor(size_t count) {
  if (count <= 6) return static_cast<unsigned>(count);
  if (count <= 24) return static_cast<unsigned>(count + 1);
  return 7;  // the count follows as a byte, count - 25
}

int CopyCost(size_t count, size_t distance) {
  const unsigned length = LengthFor(count);
  int cost = 1 + LengthCode(length).length + 8;
  if (length == 7) cost += 8;
  if (count != 2) cost += HighCodes()[distance >> 8].length;
  return cost;
}

constexpr int kLiteralCost = 9;
constexpr size_t kChainDepth = 8192;

struct Step {
  uint16_t count = 1;  // 1 = literal
  uint16_t distance = 0;
};

}  // namespace

std::vector<uint8_t> CompressLoaderStream(const uint8_t* data, size_t n) {
  // Chains of earlier positions with the same two leading bytes.
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> head(65536, kNone);
  std::vector<uint32_t> previous(n, kNone);
  for (size_t i = 0; i + 1 < n; ++i) {
    const uint32_t key = data[i] | static_cast<uint32_t>(data[i + 1]) << 8;
    previous[i] = head[key];
    head[key] = static_cast<uint32_t>(i);
  }

  // Cheapest encoding of each suffix, in bits, working backwards.
  std::vector<int64_t> cost(n + 1, 0);
  std::vector<Step> step(n);
  std::array<uint16_t, kLoaderMaxCount + 1> nearest{};
  for (size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + kLiteralCost;
    step[i] = Step{};
    const size_t longest = std::min(kLoaderMaxCount, n - i);
    if (longest < kLoaderMinCount) continue;
    // Candidates come nearest first; each length keeps the nearest distance
    // that reaches it, the cheapest since the distance cost only grows.
    size_t best = 1;
    size_t depth = 0;
    for (uint32_t j = previous[i]; j != kNone && depth < kChainDepth; j = previous[j], ++depth) {
      const size_t distance = i - j;
      if (distance > kLoaderMaxDistance) break;
      if (data[j + best] != data[i + best] && best < longest) continue;
      size_t m = 2;
      while (m < longest && data[j + m] == data[i + m]) ++m;
      if (m <= best) continue;
      for (size_t l = best + 1; l <= m; ++l) nearest[l] = static_cast<uint16_t>(distance);
      best = m;
      if (best == longest) break;
    }
    for (size_t l = kLoaderMinCount; l <= best; ++l) {
      const size_t distance = nearest[l];
      if (l == 2 && distance > 255) continue;
      const int64_t c = cost[i + l] + CopyCost(l, distance);
      if (c < cost[i]) {
        cost[i] = c;
        step[i] = Step{static_cast<uint16_t>(l), static_cast<uint16_t>(distance)};
      }
    }
  }

  StreamWriter w;
  for (size_t i = 0; i < n;) {
    const Step s = step[i];
    if (s.count == 1) {
      w.Bit(0);
      w.Byte(data[i]);
      i += 1;
      continue;
    }
    const unsigned length = LengthFor(s.count);
    w.Bit(1);
    w.Bits(LengthCode(length));
    if (length == 7) w.Byte(static_cast<uint8_t>(s.count - 25));
    if (s.count != 2) w.Bits(HighCodes()[s.distance >> 8]);
    w.Byte(static_cast<uint8_t>(s.distance & 0xFF));
    i += s.count;
  }
  w.Bit(1);
  w.Bits(LengthCode(7));
  w.Byte(kLoaderEndMark);
  return w.Finish();
}

}  // namespace kolvo
