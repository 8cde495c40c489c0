#pragma once
// The runtime's own window icon and its own mouse cursor (the one full
// screen shows where no cursor area sets another), drawn here rather than
// loaded from resources: this platform's executables carry none.
#include <QtGui/QCursor>
#include <QtGui/QIcon>

#include <array>
#include <cstdint>

namespace kolvo {

QIcon RuntimeWindowIcon();

// An arrow in the cursor planes' own form (AND and XOR, 32 rows of 4 bytes,
// top row first, leftmost pixel in the top bit), hot spot at its tip.
struct RuntimeCursorPlanes {
  std::array<uint8_t, 128> and_plane;
  std::array<uint8_t, 128> xor_plane;
  int hot_x;
  int hot_y;
};
RuntimeCursorPlanes RuntimeCursorShape();

// A cursor from AND and XOR planes: AND 1 / XOR 0 transparent, AND 0 black
// or white by XOR, AND 1 / XOR 1 (inverting the screen, which a colour
// cursor cannot do) a middle grey.
QCursor CursorFromPlanes(const uint8_t* and_plane, const uint8_t* xor_plane, int hot_x,
                         int hot_y);

}  // namespace kolvo
