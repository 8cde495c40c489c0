#include "values/map_value.h"

#include <algorithm>
#include <new>

#include "base/memory_manager.h"

namespace kolvo {
namespace {

// The head only; cells are constructed by the caller.
MapBody* AllocateMapBody(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int64_t cells = int64_t{width} * height;
  void* memory = memory::Allocate(static_cast<int64_t>(sizeof(MapBody)) +
                                  cells * static_cast<int64_t>(sizeof(MapCell)));
  auto* body = new (memory) MapBody{};
  body->refs = 0;
  body->width = width;
  body->height = height;
  return body;
}

// One axis of a block copy, clipped to the map on which it starts at `start`
// and measures `side`: a negative start moves to 0, taking the start on the
// other map along and shortening the length, and the length stops at the side.
void ClipSpan(int64_t& start, int64_t& other, int64_t& length, int64_t side) {
  if (start < 0) {
    other -= start;
    length += start;
    start = 0;
  }
  length = std::min(length, side - start);
}

}  // namespace

MapBody* MapTraits::Empty() {
  // Static storage rather than the memory manager, so that the empty map
  // exists whenever the first map handle is made.
  alignas(MapBody) static unsigned char storage[sizeof(MapBody) + sizeof(MapCell)];
  static MapBody* const body = [] {
    auto* head = new (storage) MapBody{};
    head->refs = 1;
    head->width = 1;
    head->height = 1;
    new (head->cells()) MapCell{IconValue(), 0};
    return head;
  }();
  return body;
}

void MapTraits::Destroy(MapBody* body) {
  if (body == Empty()) return;
  MapCell* cells = body->cells();
  for (int64_t i = body->cell_count() - 1; i >= 0; --i) cells[i].~MapCell();
  memory::Free(body);
}

MapBody* MapTraits::Clone(const MapBody& body) {
  MapBody* copy = AllocateMapBody(body.width, body.height);
  copy->refs = 1;
  const MapCell* from = body.cells();
  MapCell* to = copy->cells();
  for (int64_t i = 0; i < body.cell_count(); ++i) new (&to[i]) MapCell{from[i].icon, from[i].parameter};
  return copy;
}

MapBody* MapValue::NewBody(int32_t width, int32_t height) {
  MapBody* body = AllocateMapBody(width, height);
  MapCell* cells = body->cells();
  for (int64_t i = 0; i < body->cell_count(); ++i) new (&cells[i]) MapCell{IconValue(), 0};
  return body;
}

MapValue::MapValue(int32_t width, int32_t height) : SharedHandle(NewBody(width, height)) {}

void MapValue::Recreate(int32_t width, int32_t height) { Attach(NewBody(width, height)); }

void MapValue::Clear(const IconValue& icon) {
  const IconValue tile = icon;  // `icon` may live in a body released below
  MakeUnique();
  MapCell* cells = body_->cells();
  for (int64_t i = 0; i < body_->cell_count(); ++i) {
    cells[i].icon = tile;
    cells[i].parameter = 0;
  }
}

void MapValue::NewMap(int32_t width, int32_t height, const MapValue& map0,
                      const IconValue& icon0) {
  if (width < 1) width = map0.width();
  if (height < 1) height = map0.height();
  const IconValue tile = icon0;
  Recreate(width, height);
  Clear(tile);
}

void MapValue::CopyBlock(int32_t target_x, int32_t target_y, const MapValue& source,
                         int32_t source_x, int32_t source_y, int32_t block_w, int32_t block_h) {
  // 64-bit so that extreme coordinates cannot overflow while clipping.
  int64_t tx = target_x, ty = target_y, sx = source_x, sy = source_y;
  int64_t w = block_w, h = block_h;
  const int64_t tw = width(), th = height();
  const int64_t sw = source.width(), sh = source.height();

  if (tx >= tw || ty >= th) return;
  ClipSpan(tx, sx, w, tw);
  ClipSpan(ty, sy, h, th);
  if (sx >= sw || sy >= sh) return;
  ClipSpan(sx, tx, w, sw);
  ClipSpan(sy, ty, h, sh);

  if (tx >= tw || ty >= th || w <= 0 || h <= 0) return;

  // A source on the target's own body is read from the target after it has
  // been made unique, so an overlapping copy sees the cells it has written.
  const bool same_body = SameBody(source);
  MakeUnique();
  const MapBody* from = same_body ? body_ : source.body();
  MapCell* to = body_->cells();
  for (int64_t row = 0; row < h; ++row) {
    for (int64_t col = 0; col < w; ++col) {
      const MapCell& cell = from->cells()[(sx + col) + (sy + row) * sw];
      MapCell& target = to[(tx + col) + (ty + row) * tw];
      target.parameter = cell.parameter;
      target.icon = cell.icon;
    }
  }
}

}  // namespace kolvo
