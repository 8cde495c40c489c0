/*
 * Draws points, lines, boxes, triangles, circles, spheres and flood fills as colour bytes in
 * Screen.layer, and cuts pixels, icons and pictures back out of it. Drawing has two duties:
 * writing the pixels, clipped to the layer, and marking the tiles they touch as dirty. Put and
 * FillClipped only write, so the shapes that use them call MarkTiles for their own box, while the
 * small pens mark pixel by pixel. Lines and rectangles finish with PenDot, which rounds their ends
 * and corners.
 */
#include "display/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "display/frame_buffer.h"
#include "values/icon_value.h"
#include "values/picture_value.h"
#include "values/variable_stack.h"

namespace kolvo {
namespace {

// ---- pixels and tiles ---------------------------------------------------

inline bool Inside(int64_t x, int64_t y) { return Screen.ContainsPixel(x, y); }

inline void Put(int64_t x, int64_t y, uint8_t color) {
  if (Inside(x, y)) Screen.layer[y * Screen.width + x] = color;
}

// A pen pixel marks its own tile.
inline void PutAndMark(int64_t x, int64_t y, uint8_t color) {
  if (!Inside(x, y)) return;
  Screen.layer[y * Screen.width + x] = color;
  Screen.dirty[(y / kTileSide) * Screen.map_width + x / kTileSide] = 1;
}

// Columns x0..x1 and rows y0..y1, both inclusive, clipped to the layer.
void FillClipped(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t color) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, Screen.width - 1);
  y1 = std::min<int64_t>(y1, Screen.height - 1);
  // An empty span has to end here: a negative x1 - x0 + 1 turned into size_t would make memset run
  // far past the layer.
  if (x0 > x1 || y0 > y1) return;
  for (int64_t y = y0; y <= y1; ++y) {
    std::memset(Screen.layer + y * Screen.width + x0, color, static_cast<size_t>(x1 - x0 + 1));
  }
}

// Truncation toward zero that cannot overflow: the values drawn with stay
// far inside this range, and anything beyond is far outside the layer.
int64_t Trunc(double value) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  // Only NaN differs from itself. It becomes 0, because converting NaN or a value outside int64_t
  // is undefined; the limit of 2^62 also leaves room to add a coordinate afterwards.
  if (!(value == value)) return 0;
  if (value >= kLimit) return int64_t{1} << 62;
  if (value <= -kLimit) return -(int64_t{1} << 62);
  return static_cast<int64_t>(value);
}

// To nearest, ties to even.
int64_t RoundEven(double value) { return Trunc(std::nearbyint(value)); }

// ---- the pen ------------------------------------------------------------

struct PenRow {
  int8_t dy;
  int8_t dx0;
  int8_t dx1;
};

// Even widths have no middle pixel and reach one further towards larger x and y: kPen2 covers
// offsets 0 .. 1, kPen4 covers -1 .. 2. PenDot's computed discs and DrawRectangle's bars split the
// width the same way, (w - 1) / 2 before the centre and w / 2 after it.
constexpr PenRow kPen1[] = {{0, 0, 0}};
constexpr PenRow kPen2[] = {{0, 0, 1}, {1, 0, 1}};
constexpr PenRow kPen3[] = {{-1, -1, 1}, {0, -1, 1}, {1, -1, 1}};
constexpr PenRow kPen4[] = {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}, {2, 0, 1}};
constexpr PenRow kPen5[] = {{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}};
constexpr PenRow kPen6[] = {{-2, -1, 2}, {-1, -2, 3}, {0, -2, 3},
                            {1, -2, 3},  {2, -2, 3},  {3, -1, 2}};
constexpr PenRow kPen7[] = {{-3, -1, 1}, {-2, -2, 2}, {-1, -3, 3}, {0, -3, 3},
                            {1, -3, 3},  {2, -2, 2},  {3, -1, 1}};
constexpr PenRow kPen8[] = {{-3, -1, 2}, {-2, -2, 3}, {-1, -3, 4}, {0, -3, 4},
                            {1, -3, 4},  {2, -3, 4},  {3, -2, 3},  {4, -1, 2}};
constexpr PenRow kPen9[] = {{-4, -2, 2}, {-3, -3, 3}, {-2, -4, 4}, {-1, -4, 4}, {0, -4, 4},
                            {1, -4, 4},  {2, -4, 4},  {3, -3, 3},  {4, -2, 2}};

struct PenPattern {
  const PenRow* rows;
  int count;
};

// Indexed by width - 1, so the order matters and PenDot's limit of 9 must match the number of
// entries.
constexpr PenPattern kPens[] = {
    {kPen1, 1}, {kPen2, 2}, {kPen3, 3}, {kPen4, 4}, {kPen5, 5},
    {kPen6, 6}, {kPen7, 7}, {kPen8, 8}, {kPen9, 9},
};

// ---- lines --------------------------------------------------------------

// Steps beyond this before the first pixel inside the layer are jumped over
// by one multiplication instead of being added up one by one.
constexpr int64_t kLongSkip = 1 << 16;

// The range of steps n for which start + direction * n lies in 0 .. limit - 1.
void MajorRange(int64_t start, int direction, int64_t limit, int64_t* lo, int64_t* hi) {
  if (direction > 0) {
    *lo = -start;
    *hi = limit - 1 - start;
  } else {
    *lo = start - (limit - 1);
    *hi = start;
  }
}

// One of the parallel one-pixel lines: `steps` pixels; the major coordinate
// starts at `major` and moves by `direction` each pixel, the minor one is
// trunc(minor + 0.5) with `minor` changing by `delta` each pixel. `steep`:
// the major coordinate is y.
void WalkLine(int64_t major, int direction, double minor, double delta, int64_t steps, bool steep,
              uint8_t color) {
  if (steps <= 0) return;
  const int64_t major_limit = steep ? Screen.height : Screen.width;
  const int64_t minor_limit = steep ? Screen.width : Screen.height;
  int64_t lo = 0;
  int64_t hi = 0;
  MajorRange(major, direction, major_limit, &lo, &hi);
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, steps - 1);
  // The minor coordinate stays within a margin of the layer.
  constexpr double kMargin = 2.0;
  // A constant minor coordinate needs one test for the whole line, and the divisions by delta
  // below are avoided.
  if (delta == 0) {
    const int64_t m = Trunc(minor + 0.5);
    if (m < 0 || m >= minor_limit) return;
  } else {
    // The steps at which the minor coordinate crosses -2 and minor_limit + 2, in an order that
    // depends on the sign of delta. The margin has to be wider than the rounding: -1.4 still lands
    // on 0, since Trunc(-0.9) is 0. Put drops the extra pixels beside the layer.
    double a = (-kMargin - minor) / delta;
    double b = (static_cast<double>(minor_limit) + kMargin - minor) / delta;
    if (a > b) std::swap(a, b);
    lo = std::max<int64_t>(lo, Trunc(std::floor(a)));
    hi = std::min<int64_t>(hi, Trunc(std::ceil(b)));
  }
  if (lo > hi) return;
  int64_t n = 0;
  // Up to kLongSkip the loop starts at 0 and adds delta even for steps that draw nothing, so minor
  // carries the same accumulated rounding as a line walked from its first pixel. Only a longer
  // lead is replaced by one product.
  if (lo > kLongSkip) {
    n = lo;
    minor += delta * static_cast<double>(lo);
  }
  for (; n <= hi; ++n) {
    if (n >= lo) {
      const int64_t a = major + direction * n;
      const int64_t b = Trunc(minor + 0.5);
      if (steep) {
        Put(b, a, color);
      } else {
        Put(a, b, color);
      }
    }
    minor += delta;
  }
}

// ---- circles ------------------------------------------------------------

// The values of n (distance along one axis from the centre c) that can put a
// pixel inside 0 .. limit - 1 on that axis.
void AxisReach(int64_t c, int64_t limit, int64_t* lo, int64_t* hi) {
  // With limit 100, c = -5 gives 5 .. 104, c = 30 gives 0 .. 69 and c = 120 gives 21 .. 120.
  if (c < 0) {
    *lo = -c;
  } else if (c > limit - 1) {
    *lo = c - (limit - 1);
  } else {
    *lo = 0;
  }
  *hi = std::max(std::abs(c), std::abs(limit - 1 - c));
}

// One square root serves all the mirrored positions: for u = 5 and n = 3, s is 16 and m is 4,
// which gives (3, 4), (4, 3) and their reflections. A negative s occurs in tiny rings, where u =
// 0.5 makes Ring start at n = 1.
void RingPixels(int64_t x, int64_t y, int64_t n, double u, uint8_t color) {
  const double s = u * u - static_cast<double>(n) * static_cast<double>(n);
  if (s < 0) return;
  const int64_t m = Trunc(std::floor(std::sqrt(s) + 0.5));
  Put(x + n, y + m, color);
  Put(x - n, y + m, color);
  Put(x + n, y - m, color);
  Put(x - n, y - m, color);
  Put(x + m, y + n, color);
  Put(x - m, y + n, color);
  Put(x + m, y - n, color);
  Put(x - m, y - n, color);
}

// A ring of radius u: for n from trunc(0.72u + 0.8) down to 0, the eight
// pixels (x +- n, y +- m) and (x +- m, y +- n) with m = round(sqrt(u^2 - n^2)).
// Only the n that can reach the layer on one axis or the other are visited.
void Ring(int64_t x, int64_t y, double u, uint8_t color) {
  // 0.72 is a little above the cosine of 45 degrees (0.707), so the arcs with n along x and those
  // with n along y meet at the diagonals without a gap.
  const int64_t top = Trunc(0.72 * u + 0.8);
  if (top < 0) return;
  int64_t lo[2];
  int64_t hi[2];
  AxisReach(x, Screen.width, &lo[0], &hi[0]);
  AxisReach(y, Screen.height, &lo[1], &hi[1]);
  // n is an x offset in half of the pixels and a y offset in the other half, so each axis has its
  // own pass. An n visited by both writes the same colour twice, which changes nothing.
  for (int axis = 0; axis < 2; ++axis) {
    const int64_t first = std::min(hi[axis], top);
    for (int64_t n = first; n >= lo[axis]; --n) RingPixels(x, y, n, u, color);
  }
}

// ---- flood fill ---------------------------------------------------------

struct Seed {
  int32_t x;
  int32_t y;
};

struct SeedTraits {
  static constexpr int32_t kFirstCapacity = 1024;
  static const Seed& Empty() {
    static constexpr Seed none{0, 0};
    return none;
  }
};

using SeedList = VariableStack<Seed, SeedTraits>;

// One seed for each run of `target` pixels of row y within x0..x1.
void SeedRow(SeedList& seeds, int32_t y, int32_t x0, int32_t x1, uint8_t target) {
  if (y < 0 || y >= Screen.height) return;
  const uint8_t* row = Screen.layer + int64_t{y} * Screen.width;
  int32_t x = x0;
  while (x <= x1) {
    if (row[x] != target) {
      ++x;
      continue;
    }
    // One seed per run is enough, as FloodFill widens it in both directions. Target pixels at 3 ..
    // 5 and 8 in the span 2 .. 9 give seeds at 3 and 8.
    seeds.PushValue(Seed{x, y});
    while (x <= x1 && row[x] == target) ++x;
  }
}

}  // namespace

// ---- primitives ---------------------------------------------------------

void PenDot(int32_t x, int32_t y, uint8_t color, int32_t width) {
  if (width <= 0 || Screen.layer == nullptr) return;
  if (width <= 9) {
    const PenPattern& pen = kPens[width - 1];
    for (int k = 0; k < pen.count; ++k) {
      const PenRow& row = pen.rows[k];
      for (int dx = row.dx0; dx <= row.dx1; ++dx) {
        PutAndMark(int64_t{x} + dx, int64_t{y} + row.dy, color);
      }
    }
    return;
  }
  const int64_t w = std::min(width, kMaxPenWidth);
  const int64_t x0 = int64_t{x} - (w - 1) / 2;
  const int64_t x1 = int64_t{x} + w / 2;
  const int64_t y0 = int64_t{y} - (w - 1) / 2;
  const int64_t y1 = int64_t{y} + w / 2;
  const int64_t w2 = w * w;
  for (int64_t py = std::max<int64_t>(y0, 0); py <= std::min<int64_t>(y1, Screen.height - 1);
       ++py) {
    // Offsets are doubled so that the test against the diameter needs no halves: for w = 10 an
    // offset of 5 gives 10 * 10 <= 100 and is still inside.
    const int64_t ey = 2 * (py - y);
    for (int64_t px = std::max<int64_t>(x0, 0); px <= std::min<int64_t>(x1, Screen.width - 1);
         ++px) {
      const int64_t ex = 2 * (px - x);
      if (ey * ey + ex * ex <= w2) Screen.layer[py * Screen.width + px] = color;
    }
  }
  MarkTiles(x0, y0, x1, y1);
}

void DrawPoint(int32_t x, int32_t y, uint8_t color, int32_t width) { PenDot(x, y, color, width); }

void DrawDisc(int32_t x, int32_t y, int32_t diameter, uint8_t color) {
  if (diameter <= 0) return;
  PenDot(x, y, color, std::min(diameter, kMaxPenWidth));
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t color, int32_t width) {
  if (width <= 0 || Screen.layer == nullptr) return;
  const int64_t w = std::min(width, kMaxPenWidth);
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int64_t dx = bx - ax;
  const int64_t dy = by >= ay ? by - ay : ay - by;
  const int64_t grow = w / 2 + 1;
  MarkTiles(ax - grow, std::min(ay, by) - grow, bx + grow, std::max(ay, by) + grow);
  const bool falling = by < ay;
  if (dy < dx) {
    const double k = static_cast<double>(dy) / static_cast<double>(dx);
    // The number of parallel lines, counted along y, where a stroke w thick measures w * sqrt(k^2
    // + 1). For w = 4 and k = 0.75 that is 5, and the shifts run from -2 to 2 around ay.
    const int64_t count = Trunc(static_cast<double>(w) * std::sqrt(k * k + 1) + 0.4);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t shift = i - (count - 1) / 2 + ay;
      if (falling) {
        // The parallels start staggered along x, roughly at right angles to the stroke: the upper
        // ones further right when it falls, the lower ones when it rises. r is the height of the
        // parallel at x = j, so the stagger moves its start but not its course.
        const int64_t j = Trunc(ax - k * ((count - 2) * 0.5 - i) * 0.7);
        const double r = k * static_cast<double>(ax - j) + static_cast<double>(shift);
        WalkLine(j, 1, r, -k, dx, false, color);
      } else {
        const int64_t t = (count + 1) / 2 - i;
        const int64_t j = Trunc(ax + k * t * 0.7 + 0.5);
        const double r = k * static_cast<double>(j - ax) + static_cast<double>(shift);
        WalkLine(j, 1, r, k, dx, false, color);
      }
    }
  } else if (dy > 0) {
    // The same construction with x and y exchanged. Lines at exactly 45 degrees come here too, so
    // k stays below 1 and q reaches 1 at most. A falling line is walked with y counting down while
    // x still grows.
    const double q = static_cast<double>(dx) / static_cast<double>(dy);
    const int64_t count = Trunc(static_cast<double>(w) * std::sqrt(q * q + 1) + 0.4);
    for (int64_t i = 0; i < count; ++i) {
      const int64_t shift = i - (count - 1) / 2 + ax;
      if (falling) {
        const int64_t j = Trunc(ay - q * ((count - 2) * 0.5 - i) * 0.7);
        const double c = q * static_cast<double>(ay - j) + static_cast<double>(shift);
        WalkLine(j, -1, c, q, dy, true, color);
      } else {
        const int64_t t = (count + 1) / 2 - i;
        const int64_t j = Trunc(ay + q * t * 0.7 + 0.5);
        const double c = q * static_cast<double>(j - ay) + static_cast<double>(shift);
        WalkLine(j, 1, c, q, dy, true, color);
      }
    }
  }
  // Both ends equal: only the caps.
  PenDot(static_cast<int32_t>(ax), static_cast<int32_t>(ay), color, static_cast<int32_t>(w));
  PenDot(static_cast<int32_t>(bx), static_cast<int32_t>(by), color, static_cast<int32_t>(w));
}

void DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t color, int32_t width) {
  if (width <= 0 || Screen.layer == nullptr) return;
  const int64_t w = std::min(width, kMaxPenWidth);
  const int64_t left = std::min(x1, x2);
  const int64_t right = std::max(x1, x2);
  const int64_t bottom = std::min(y1, y2);
  const int64_t top = std::max(y1, y2);
  const int64_t grow = w / 2 + 1;
  MarkTiles(left - grow, bottom - grow, right + grow, top + grow);
  const int64_t back = (w - 1) / 2;
  for (const int64_t y : {bottom, top}) FillClipped(left, y - back, right, y - back + w - 1, color);
  for (const int64_t x : {left, right}) FillClipped(x - back, bottom, x - back + w - 1, top, color);
  const int32_t pen = static_cast<int32_t>(w);
  // The bars end level with the corner points, which leaves the outer corners open; the pen dots
  // fill them with a round shape.
  PenDot(static_cast<int32_t>(left), static_cast<int32_t>(bottom), color, pen);
  PenDot(static_cast<int32_t>(right), static_cast<int32_t>(bottom), color, pen);
  PenDot(static_cast<int32_t>(left), static_cast<int32_t>(top), color, pen);
  PenDot(static_cast<int32_t>(right), static_cast<int32_t>(top), color, pen);
}

void FillBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t color) {
  if (Screen.layer == nullptr) return;
  // The clamped limits are half-open, so the larger coordinates are excluded: 0 and 32 fill
  // columns 0 .. 31. A box wholly beside the layer collapses to left == right and is dropped.
  const int32_t left = std::clamp(std::min(x1, x2), 0, Screen.width);
  const int32_t right = std::clamp(std::max(x1, x2), 0, Screen.width);
  const int32_t bottom = std::clamp(std::min(y1, y2), 0, Screen.height);
  const int32_t top = std::clamp(std::max(y1, y2), 0, Screen.height);
  if (left >= right || bottom >= top) return;
  FillClipped(left, bottom, right - 1, top - 1, color);
  MarkTiles(left, bottom, right - 1, top - 1);
}

void FillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                  uint8_t color) {
  if (Screen.layer == nullptr) return;
  int64_t xa = x1, ya = y1, xb = x2, yb = y2, xc = x3, yc = y3;
  // Three exchanges sort the corners so that ya <= yb <= yc; the edge from a to c then spans every
  // row, and corner b splits the other side in two.
  if (yb < ya) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  if (yc < ya) {
    std::swap(xa, xc);
    std::swap(ya, yc);
  }
  if (yc < yb) {
    std::swap(xb, xc);
    std::swap(yb, yc);
  }
  MarkTiles(std::min({xa, xb, xc}), ya, std::max({xa, xb, xc}), yc);
  // Products of two coordinate differences may pass 64 bits.
  const auto along = [](int64_t from, int64_t to, int64_t done, int64_t total) -> int64_t {
    return from + static_cast<int64_t>(static_cast<__int128>(to - from) * done / total);
  };
  const int64_t first = std::max<int64_t>(ya, 0);
  const int64_t last = std::min<int64_t>(yc, Screen.height - 1);
  for (int64_t y = first; y <= last; ++y) {
    int64_t a = 0;
    int64_t b = 0;
    if (ya == yc) {
      // All three on one row: the span between the second and third point.
      a = xb;
      b = xc;
    } else {
      // One end follows the edge from a to c, the other the edge to b and then the one from b. For
      // (0, 0), (10, 10), (0, 20), row 5 gives 0 and 5, and row 15 gives 0 and 10 + 5 * -10 / 10 =
      // 5.
      a = along(xa, xc, y - ya, yc - ya);
      if (y < yb) {
        b = along(xa, xb, y - ya, yb - ya);
      } else if (yb == yc) {
        b = xc;
      } else {
        b = xb + static_cast<int64_t>(static_cast<__int128>(y - yb) * (xc - xb) / (yc - yb));
      }
    }
    if (a > b) std::swap(a, b);
    if (b < 0 || a >= Screen.width) continue;
    FillClipped(a, y, b, y, color);
  }
}

void FloodFill(int32_t x, int32_t y, uint8_t color) {
  if (Screen.layer == nullptr || !Inside(x, y)) return;
  const uint8_t target = Screen.LayerAt(x, y);
  // Filling with the colour already there would leave the pixels equal to target, and neighbouring
  // rows would seed each other without end.
  if (target == color) return;
  SeedList seeds;
  seeds.PushValue(Seed{x, y});
  while (seeds.length() > 0) {
    const Seed seed = seeds.Get(seeds.length() - 1);
    seeds.Delete(1);
    uint8_t* row = Screen.layer + int64_t{seed.y} * Screen.width;
    // A run can be seeded from several neighbours; if it was filled after this seed was pushed,
    // there is nothing left to do.
    if (row[seed.x] != target) continue;
    int32_t left = seed.x;
    int32_t right = seed.x;
    while (left > 0 && row[left - 1] == target) --left;
    while (right < Screen.width - 1 && row[right + 1] == target) ++right;
    std::memset(row + left, color, static_cast<size_t>(right - left + 1));
    MarkTiles(left, seed.y, right, seed.y);
    // Last in, first out: the row below is taken first.
    SeedRow(seeds, seed.y + 1, left, right, target);
    // Only pixels straight above and below the run are seeded, so the fill does not pass through
    // diagonal gaps.
    SeedRow(seeds, seed.y - 1, left, right, target);
  }
}

void DrawCircle(int32_t x, int32_t y, double width, double radius, uint8_t color) {
  if (Screen.layer == nullptr) return;
  // The radius is in units of 32 pixels, cut to half pixels, and r is the innermost ring. Radius 1
  // and width 3 give twice = 64, thickness 2.6 and r = 30.7, drawn as rings at 30.7, 31.4, 32.1
  // and 32.8.
  const double twice = std::trunc((32 * radius + 0.2) * 2);
  double thickness = width - 0.4;
  double r = twice / 2 - thickness / 2;
  if (r < 0.5) {
    // The thickness loses what the inner radius gains, so the outer edge stays where it was: for
    // radius 0 and width 3, -1.3 + 2.6 becomes 0.5 + 0.8.
    thickness -= 0.5 - r;
    r = 0.5;
  }
  const int64_t half = RoundEven(r + thickness);
  MarkTiles(int64_t{x} - half, int64_t{y} - half, int64_t{x} + half, int64_t{y} + half);
  if (!(thickness > 0)) return;

  // Rings wholly outside the layer draw nothing: those nearer the centre
  // than the layer are passed over, and the loop ends beyond its far corner.
  const auto distance = [](double dx, double dy) { return std::sqrt(dx * dx + dy * dy); };
  const double near_x = std::clamp<double>(x, 0, Screen.width - 1) - x;
  const double near_y = std::clamp<double>(y, 0, Screen.height - 1) - y;
  const double cx = x;
  const double cy = y;
  const double far_x = std::max(std::abs(cx), std::abs(Screen.width - 1 - cx));
  const double far_y = std::max(std::abs(cy), std::abs(Screen.height - 1 - cy));
  const double nearest = distance(near_x, near_y);
  const double farthest = distance(far_x, far_y);
  constexpr double kRingStep = 0.7;
  double left = thickness;
  double u = r;
  do {
    if (u - 2 > farthest) break;
    if (u + 2 < nearest) {
      // The jump stops 8 rings short of the layer and single steps do the rest; shorter gaps are
      // stepped through entirely, so u keeps its accumulated rounding. After a jump, continue
      // leads to the left > 0 test, which ends the circle if the thickness is used up.
      const double skip = std::floor((nearest - 2 - u) / kRingStep) - 8;
      if (skip > 100000) {
        u += kRingStep * skip;
        left -= kRingStep * skip;
        continue;
      }
    } else {
      Ring(x, y, u, color);
    }
    left -= kRingStep;
    u += kRingStep;
  } while (left > 0);
}

void DrawSphere(int32_t x, int32_t y, int32_t diameter, uint8_t color) {
  if (Screen.layer == nullptr) return;
  const int64_t d = std::min(diameter, kMaxPenWidth);
  if (d < 1) return;
  // The ramp runs from the colour through the darker shades of its hue (or
  // the darker greys) to black.
  int32_t levels = color < 212 ? 7 - ((color + 4) % 6) : 224 - color;
  // Colours below 212 have 2 to 7 levels: colour 2 gives 7 and the ramp 2 .. 7, 223. From 212 on
  // there are 12 at most, which fits the 16 entries. Colours from 224 up are raised to one level,
  // the single entry 223.
  levels = std::max(levels, 1);
  uint8_t ramp[16];
  for (int32_t k = 0; k < levels - 1; ++k) ramp[k] = static_cast<uint8_t>(color + k);
  ramp[levels - 1] = 223;
  const int64_t hx = int64_t{x} - d / 4;
  const int64_t hy = int64_t{y} + d / 4;
  const int64_t x0 = int64_t{x} - (d - 1) / 2;
  const int64_t x1 = int64_t{x} + d / 2;
  const int64_t y0 = int64_t{y} - (d - 1) / 2;
  const int64_t y1 = int64_t{y} + d / 2;
  const int64_t d2 = d * d;
  for (int64_t py = std::max<int64_t>(y0, 0); py <= std::min<int64_t>(y1, Screen.height - 1);
       ++py) {
    const int64_t ey = 2 * (py - y);
    const int64_t hy2 = 2 * (py - hy);
    for (int64_t px = std::max<int64_t>(x0, 0); px <= std::min<int64_t>(x1, Screen.width - 1);
         ++px) {
      const int64_t ex = 2 * (px - x);
      if (ey * ey + ex * ex > d2) continue;
      const int64_t hx2 = 2 * (px - hx);
      // The shade in quarter levels, growing with the distance from the light point (hx, hy). For
      // d = 40, 7 levels and a distance of 10 pixels, 20 * 7 * 2.2 / 40 is 7.7, so s is 7: level 1
      // and three quarters of the way to level 2.
      const int64_t s = Trunc(std::sqrt(static_cast<double>(hy2 * hy2 + hx2 * hx2)) * levels * 2.2 /
                              static_cast<double>(d));
      int64_t k = s / 4;
      const bool x_odd = (px & 1) != 0;
      const bool y_odd = (py & 1) != 0;
      // The remainder is dithered over blocks of 2 x 2 layer pixels: one, two or three of the four
      // take the next level.
      switch (s % 4) {
        case 1:
          k += x_odd && y_odd ? 1 : 0;
          break;
        case 2:
          k += x_odd != y_odd ? 1 : 0;
          break;
        case 3:
          k += x_odd || y_odd ? 1 : 0;
          break;
        default:
          break;
      }
      // The dither can step past the ramp: with a single level and s = 1, k becomes 1 on some
      // pixels while only entry 0 is filled.
      Screen.layer[py * Screen.width + px] = ramp[std::min<int64_t>(k, levels - 1)];
    }
  }
  MarkTiles(x0, y0, x1, y1);
}

// ---- reading back -------------------------------------------------------

uint8_t LayerPixel(int32_t x, int32_t y, uint8_t outside) {
  if (Screen.layer == nullptr || !Inside(x, y)) return outside;
  return Screen.LayerAt(x, y);
}

void IconFromLayer(int32_t x, int32_t y, IconValue& result) {
  int64_t sx = x;
  int64_t sy = y;
  int64_t w = kIconSide;
  int64_t h = kIconSide;
  if (sx < 0) {
    w = kIconSide + sx;
    sx = 0;
  }
  if (sy < 0) {
    h = kIconSide + sy;
    sy = 0;
  }
  w = std::min<int64_t>(w, Screen.width - sx);
  h = std::min<int64_t>(h, Screen.height - sy);
  // Done before the test, so a square wholly off the layer gives the empty icon and not one filled
  // with zeros.
  result.ResetToEmpty();
  if (Screen.layer == nullptr || w <= 0 || h <= 0) return;
  result.New();
  uint8_t* pixels = result.MutablePixels();
  if (w < kIconSide || h < kIconSide) std::memset(pixels, 0, kIconPixels);
  // The visible part is centred and does not keep its place: x = -8 on a large enough layer leaves
  // kIconSide - 8 columns, with 4 columns of zeros on each side.
  const int64_t ox = (kIconSide - w) / 2;
  const int64_t oy = (kIconSide - h) / 2;
  for (int64_t j = 0; j < h; ++j) {
    std::memcpy(pixels + (oy + j) * kIconSide + ox, Screen.layer + (sy + j) * Screen.width + sx,
                static_cast<size_t>(w));
  }
}

void PictureFromLayer(int32_t x, int32_t y, int32_t width, int32_t height, PictureValue& result) {
  constexpr int32_t kWholeLayer = 99999;
  // Sizes from 100000 up mean the layer's own size; 99999 is still taken literally.
  if (width > kWholeLayer) width = Screen.width;
  if (height > kWholeLayer) height = Screen.height;
  if (width <= 0 || height <= 0) {
    result.ResetToEmpty();
    return;
  }
  result.New(width, height);
  uint8_t* pixels = result.MutablePixels();
  // Columns x_in0 .. x_in1 - 1 of the picture lie on the layer and keep their place; the rest
  // becomes kLayerFill. With a layer 640 wide and width 20, x = -5 gives the limits 5 and 20, and
  // x = 630 gives 0 and 10.
  const int64_t x_in0 = std::clamp<int64_t>(-int64_t{x}, 0, width);
  const int64_t x_in1 = std::clamp<int64_t>(int64_t{Screen.width} - x, 0, width);
  for (int64_t j = 0; j < height; ++j) {
    uint8_t* row = pixels + j * width;
    const int64_t ly = int64_t{y} + j;
    if (Screen.layer == nullptr || ly < 0 || ly >= Screen.height || x_in0 >= x_in1) {
      std::memset(row, kLayerFill, static_cast<size_t>(width));
      continue;
    }
    std::memset(row, kLayerFill, static_cast<size_t>(x_in0));
    std::memcpy(row + x_in0, Screen.layer + ly * Screen.width + x + x_in0,
                static_cast<size_t>(x_in1 - x_in0));
    std::memset(row + x_in1, kLayerFill, static_cast<size_t>(width - x_in1));
  }
}

}  // namespace kolvo
