#pragma once
// MapValue: the tile map. A grid of cells, each an icon and a 32-bit
// parameter for the program; cell (x, y) is entry x + y * width, row 0 first.
// The scene is map 0 of the MapStack.
#include <cstdint>

#include "values/icon_value.h"
#include "values/shared_data.h"

namespace kolvo {

struct MapCell {
  IconValue icon;     // holds one reference to its icon body
  int32_t parameter;  // free for the program; 0 for cleared cells
};

// One block: this head, then width * height cells. Aligned so that the cells
// (which hold pointers) can follow the head directly.
struct alignas(alignof(MapCell)) MapBody : SharedBody {
  int32_t width;   // cells, at least 1
  int32_t height;  // cells, at least 1

  MapCell* cells() { return reinterpret_cast<MapCell*>(this + 1); }
  const MapCell* cells() const { return reinterpret_cast<const MapCell*>(this + 1); }
  int64_t cell_count() const { return int64_t{width} * height; }
};

struct MapTraits {
  static MapBody* Empty();
  // Releases every cell's icon, then frees the block.
  static void Destroy(MapBody* body);
  // Same size; every icon shared (a reference added), parameters copied.
  static MapBody* Clone(const MapBody& body);
};

class MapValue : public SharedHandle<MapBody, MapTraits> {
 public:
  using SharedHandle::SharedHandle;
  MapValue() = default;
  // A fresh body (sides below 1 count as 1) whose cells hold the empty icon;
  // parameters are 0 (their value is not part of the contract).
  MapValue(int32_t width, int32_t height);

  // A fresh body of w x h as above, count 0. The caller attaches it.
  static MapBody* NewBody(int32_t width, int32_t height);

  int32_t width() const { return body_->width; }
  int32_t height() const { return body_->height; }
  bool Contains(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < body_->width && y < body_->height;
  }
  // Callers clip the coordinates (Contains) themselves.
  const MapCell& Cell(int32_t x, int32_t y) const {
    return body_->cells()[x + int64_t{y} * body_->width];
  }
  // Write access: callers make the map unique first.
  MapCell& MutableCell(int32_t x, int32_t y) {
    return body_->cells()[x + int64_t{y} * body_->width];
  }

  // Releases the old body, then a fresh w x h body as the constructor makes.
  void Recreate(int32_t width, int32_t height);
  // Every cell gets a reference to `icon` (the IconStack's icon 0, the
  // program's first global icon) and parameter 0. Made unique first.
  void Clear(const IconValue& icon);
  // The new-map function: a side below 1 is taken from `map0` (map 0 of the
  // MapStack); re-created with that size, then cleared with `icon0`.
  void NewMap(int32_t width, int32_t height, const MapValue& map0, const IconValue& icon0);

  // Copies the w x h block of `source` at (sx, sy) to (tx, ty) of this map,
  // clipped against both maps; row 0 first, each row left to right, so that
  // a copy within one map reads cells that it may already have written.
  void CopyBlock(int32_t tx, int32_t ty, const MapValue& source, int32_t sx, int32_t sy,
                 int32_t w, int32_t h);
};

}  // namespace kolvo
