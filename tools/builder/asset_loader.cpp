/*
 * Turns the asset references of a program into the records that go into the built container.
 * Images pass through a cache of decoded PNGs, are cut to a rectangle of palette indices and then
 * compressed; sounds and music are read whole and checked by their importers. Paths are resolved
 * against the base directory first, and files are held to one size cap. A failure at any stage
 * throws a BuildError at the position of the reference, so callers receive either a complete
 * result or an exception.
 */
#include "tools/builder/asset_loader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/builder/bounded_file.h"
#include "tools/builder/midi_import.h"
#include "tools/builder/wav_import.h"

namespace kolvo::builder {

// Does not return, so code after a failed check can rely on the condition it tested.
void AssetLoader::Fail(SourcePos pos, const std::string& message) const {
  throw BuildError(file_name_, pos, message);
}

std::string AssetLoader::Resolve(const std::string& path) const {
  // Absolute paths stay as they are, as do all paths when there is no base directory. With base
  // "game", "a.png" becomes "game/a.png".
  if (path.empty() || path[0] == '/' || base_dir_.empty()) return path;
  return base_dir_ + "/" + path;
}

std::vector<uint8_t> AssetLoader::ReadFile(SourcePos pos, const std::string& path) const {
  std::vector<uint8_t> bytes;
  std::string error;
  // Opens the resolved path, while the message below quotes the path as the program wrote it.
  if (!ReadRegularFile(Resolve(path), kAssetSizeCap, "assets", &bytes, &error)) {
    Fail(pos, "cannot read '" + path + "': " + error);
  }
  return bytes;
}

// Decodes each resolved path once. The returned reference stays valid while further images are
// loaded, because inserting into a std::map does not move its elements.
const RgbaImage& AssetLoader::Png(const ImageSource& source) {
  std::string path = Resolve(source.path);
  auto it = pngs_.find(path);
  if (it != pngs_.end()) return it->second;
  std::string error;
  // ReadPng opens the path itself, so the file type and size are checked before it is called.
  if (!CheckRegularFile(path, kAssetSizeCap, "assets", &error)) {
    Fail(source.pos, "cannot read '" + source.path + "': " + error);
  }
  RgbaImage image;
  if (!ReadPng(path, &image, &error)) Fail(source.pos, "'" + source.path + "' is not a readable PNG file: " + error);
  // Reached only after a successful read, so a failed image leaves no cache entry.
  return pngs_.emplace(path, std::move(image)).first->second;
}

std::vector<uint8_t> AssetLoader::Indices(const ImageSource& source, int default_width, int default_height,
                                          int* width, int* height) {
  const RgbaImage& image = Png(source);
  int x = source.has_rect ? source.x : 0;
  int y = source.has_rect ? source.y : 0;
  // The source's own size comes first, then the caller's default, then whatever is left of the
  // image: in an image 100 wide, x = 30 without either gives 70.
  int w = source.width > 0 ? source.width : (default_width > 0 ? default_width : image.width - x);
  int h = source.height > 0 ? source.height : (default_height > 0 ? default_height : image.height - y);
  // The sum is made in 64 bits, since x + w could overflow an int for large coordinates.
  if (w < 1 || h < 1 || static_cast<int64_t>(x) + w > image.width || static_cast<int64_t>(y) + h > image.height) {
    Fail(source.pos, "the rectangle " + std::to_string(w) + " x " + std::to_string(h) + " at (" + std::to_string(x) +
                         ", " + std::to_string(y) + ") does not fit into '" + source.path + "' (" +
                         std::to_string(image.width) + " x " + std::to_string(image.height) + ")");
  }
  *width = w;
  *height = h;
  return ToPaletteIndices(image, x, y, w, h);
}

std::vector<uint8_t> AssetLoader::Icon(const ImageSource& source) {
  const RgbaImage& image = Png(source);
  // Without a rectangle the whole file has to be the icon. A larger image is refused here, as the
  // 32 x 32 default below would otherwise silently take its top left corner.
  if (!source.has_rect && (image.width != 32 || image.height != 32)) {
    Fail(source.pos, "an icon is 32 x 32 pixels; '" + source.path + "' is " + std::to_string(image.width) + " x " +
                         std::to_string(image.height) + " (take a part of it with 'at X Y')");
  }
  // A rectangle may leave out its size, in which case Indices supplies 32 x 32; a stated size must
  // match.
  if (source.has_rect && source.width > 0 && (source.width != 32 || source.height != 32)) {
    Fail(source.pos, "an icon is 32 x 32 pixels, not " + std::to_string(source.width) + " x " +
                         std::to_string(source.height));
  }
  int w = 0, h = 0;
  std::vector<uint8_t> indices = Indices(source, 32, 32, &w, &h);
  return CompressImage(indices, 32);
}

PictureRecord AssetLoader::Picture(const ImageSource& source) {
  int w = 0, h = 0;
  std::vector<uint8_t> indices = Indices(source, 0, 0, &w, &h);
  if (w > 32768 || h > 32768) {
    Fail(source.pos, "a picture is at most 32768 pixels on a side; '" + source.path + "' gives " +
                         std::to_string(w) + " x " + std::to_string(h));
  }
  PictureRecord record;
  record.width = static_cast<uint32_t>(w);
  record.height = static_cast<uint32_t>(h);
  record.stream = CompressImage(indices, w);
  return record;
}

// Fills the pictures from one of three sources, in this order of preference: a sheet cut into
// cells, a list of separate images, or blank pictures. All pictures of a record share one size.
SpriteRecord AssetLoader::Sprite(const SpriteSource& source) {
  SpriteRecord record;
  record.phases = static_cast<uint32_t>(source.phases);
  record.directions = static_cast<uint32_t>(source.directions);
  record.rest_phases = static_cast<uint32_t>(source.rest);
  record.delay = static_cast<uint32_t>(source.delay);
  // Going through int32_t keeps the bit pattern of a negative level: -1 is stored as 0xFFFFFFFF.
  record.level = static_cast<uint32_t>(static_cast<int32_t>(source.level));
  record.steps = source.steps;
  const size_t count = static_cast<size_t>(source.phases * source.directions);
  // Called before the sizes are narrowed to the record's 16-bit fields; the limit of 32768 fits
  // into them.
  auto check_size = [&](SourcePos pos, int w, int h) {
    if (w > 32768 || h > 32768) {
      Fail(pos, "sprite pictures are at most 32768 pixels on a side, not " + std::to_string(w) + " x " +
                    std::to_string(h));
    }
  };
  if (source.sheet) {
    const ImageSource& sheet = *source.sheet;
    const RgbaImage& image = Png(sheet);
    int origin_x = sheet.has_rect ? sheet.x : 0, origin_y = sheet.has_rect ? sheet.y : 0;
    int area_w = sheet.width > 0 ? sheet.width : image.width - origin_x;
    int area_h = sheet.height > 0 ? sheet.height : image.height - origin_y;
    int w = source.width, h = source.height;
    // No cell size given: the area is divided evenly. An area of 128 x 64 with 4 phases and 2
    // directions gives cells of 32 x 32. A given size skips the division, and Indices then checks
    // that each cell fits into the image.
    if (w == 0) {
      if (area_w % source.phases != 0 || area_h % source.directions != 0) {
        Fail(sheet.pos, "'" + sheet.path + "' (" + std::to_string(area_w) + " x " + std::to_string(area_h) +
                            ") does not divide into " + std::to_string(source.phases) + " phases across and " +
                            std::to_string(source.directions) + " directions down");
      }
      w = area_w / static_cast<int>(source.phases);
      h = area_h / static_cast<int>(source.directions);
    }
    check_size(sheet.pos, w, h);
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    // Directions are the rows of the sheet and phases the columns, so the picture of direction d
    // and phase k lands at d * phases + k. With 4 phases, direction 1 and phase 2 is picture 6.
    for (int64_t d = 0; d < source.directions; ++d) {
      for (int64_t k = 0; k < source.phases; ++k) {
        ImageSource cell = sheet;
        cell.has_rect = true;
        cell.x = origin_x + static_cast<int>(k) * w;
        cell.y = origin_y + static_cast<int>(d) * h;
        cell.width = w;
        cell.height = h;
        int cw = 0, ch = 0;
        // The cell keeps the sheet's path, so this finds the decoded image in the cache.
        std::vector<uint8_t> indices = Indices(cell, w, h, &cw, &ch);
        record.pictures.push_back(CompressImage(indices, w));
      }
    }
    return record;
  }
  if (!source.pictures.empty()) {
    int w = 0, h = 0;
    for (size_t i = 0; i < source.pictures.size(); ++i) {
      int pw = 0, ph = 0;
      std::vector<uint8_t> indices = Indices(source.pictures[i], 0, 0, &pw, &ph);
      // The first picture sets the size that the others must match, so the limit needs checking
      // only here.
      if (i == 0) {
        w = pw;
        h = ph;
        check_size(source.pictures[i].pos, w, h);
      } else if (pw != w || ph != h) {
        Fail(source.pictures[i].pos, "every picture of a sprite has the size of the first (" + std::to_string(w) +
                                         " x " + std::to_string(h) + "); this one is " + std::to_string(pw) + " x " +
                                         std::to_string(ph));
      }
      record.pictures.push_back(CompressImage(indices, w));
    }
    // A size stated for the sprite does not scale or crop its pictures; it has to agree with them.
    if (source.width > 0 && (source.width != w || source.height != h)) {
      Fail(source.pos, "the sprite's size " + std::to_string(source.width) + " x " + std::to_string(source.height) +
                           " differs from its pictures' " + std::to_string(w) + " x " + std::to_string(h));
    }
    record.width = static_cast<uint16_t>(w);
    record.height = static_cast<uint16_t>(h);
    return record;
  }
  // Neither sheet nor pictures: every phase and direction gets the same blank picture of index 0,
  // compressed once and copied. A missing side defaults to 32.
  int w = source.width > 0 ? source.width : 32, h = source.height > 0 ? source.height : 32;
  record.width = static_cast<uint16_t>(w);
  record.height = static_cast<uint16_t>(h);
  std::vector<uint8_t> blank(static_cast<size_t>(w) * h, 0);
  std::vector<uint8_t> stream = CompressImage(blank, w);
  record.pictures.assign(count, stream);
  return record;
}

SoundRecord AssetLoader::Sound(SourcePos pos, const std::string& path, bool any_file) {
  std::vector<uint8_t> bytes = ReadFile(pos, path);
  SoundRecord sound;
  std::string error;
  const bool read = any_file ? ImportSoundFile(bytes, &sound, &error) : ParseWav(bytes, &sound, &error);
  if (!read) Fail(pos, "'" + path + "': " + error);
  return sound;
}

// The file is only checked; its bytes are returned unchanged.
std::vector<uint8_t> AssetLoader::Music(SourcePos pos, const std::string& path) {
  std::vector<uint8_t> bytes = ReadFile(pos, path);
  std::string error;
  if (!CheckMidi(bytes, &error)) Fail(pos, "'" + path + "': " + error);
  return bytes;
}

}  // namespace kolvo::builder
