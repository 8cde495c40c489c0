#pragma once
// The drawing primitives: palette indices written straight into the drawing
// layer of the screen, every pixel clipped to the layer, and the touched
// tiles marked dirty for the next redraw. Coordinates are layer pixels (y
// upward); the element routines convert program units before calling here.
#include <cstdint>

namespace kolvo {

class IconValue;
class PictureValue;

// Widths beyond this are drawn with this width.
constexpr int32_t kMaxPenWidth = 20000;

// The round pen of width w at (x, y): fixed patterns up to 9, a disc
// beyond. w <= 0 draws nothing.
void PenDot(int32_t x, int32_t y, uint8_t color, int32_t width);
void DrawPoint(int32_t x, int32_t y, uint8_t color, int32_t width);
// Count parallel one-pixel lines with round caps.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t color, int32_t width);
void DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t color, int32_t width);
// Far edges exclusive.
void FillBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t color);
void FillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                  uint8_t color);
// The 4-connected region of the colour at (x, y), span by span from a work
// list (never from recursion).
void FloodFill(int32_t x, int32_t y, uint8_t color);
// Width and radius in program units as given (not rounded).
void DrawCircle(int32_t x, int32_t y, double width, double radius, uint8_t color);
// Diameter in pixels.
void DrawDisc(int32_t x, int32_t y, int32_t diameter, uint8_t color);
void DrawSphere(int32_t x, int32_t y, int32_t diameter, uint8_t color);

// Reading back. The layer index at (x, y), or `outside`.
uint8_t LayerPixel(int32_t x, int32_t y, uint8_t outside);
// The 32 x 32 block with bottom-left pixel (x, y); a block cut by an edge is
// centred in a transparent icon; entirely outside: the empty icon.
void IconFromLayer(int32_t x, int32_t y, IconValue& result);
// A width x height picture from (x, y); widths or heights above 99999 take
// the layer's; 0 or less gives the empty picture; outside the layer: 223.
void PictureFromLayer(int32_t x, int32_t y, int32_t width, int32_t height, PictureValue& result);

}  // namespace kolvo
