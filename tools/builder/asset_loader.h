#pragma once
// Reads the asset files of a program (relative to its source) into records,
// with errors at the position of the reference.
#include <map>
#include <string>
#include <vector>

#include "tools/builder/container_format.h"
#include "tools/builder/png_import.h"
#include "tools/builder/program_model.h"

namespace kolvo::builder {

class AssetLoader {
 public:
  AssetLoader(std::string file_name, std::string base_dir)
      : file_name_(std::move(file_name)), base_dir_(std::move(base_dir)) {}

  // A 32 x 32 icon (the whole file, or a 32 x 32 rectangle of it), compressed.
  std::vector<uint8_t> Icon(const ImageSource& source);
  PictureRecord Picture(const ImageSource& source);
  SpriteRecord Sprite(const SpriteSource& source);
  // A WAVE file; with `any_file`, any sound file the decoder reads.
  SoundRecord Sound(SourcePos pos, const std::string& path, bool any_file = false);
  std::vector<uint8_t> Music(SourcePos pos, const std::string& path);

  std::string Resolve(const std::string& path) const;

 private:
  [[noreturn]] void Fail(SourcePos pos, const std::string& message) const;
  const RgbaImage& Png(const ImageSource& source);
  std::vector<uint8_t> ReadFile(SourcePos pos, const std::string& path) const;
  // The palette indices of the source's rectangle (default size: the rest of the image).
  std::vector<uint8_t> Indices(const ImageSource& source, int default_width, int default_height,
                               int* width, int* height);

  std::string file_name_;
  std::string base_dir_;
  std::map<std::string, RgbaImage> pngs_;
};

}  // namespace kolvo::builder
