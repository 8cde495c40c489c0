#pragma once
// Palette images out to PNG, the way --source gives pictures back: through the
// palette, with the transparent marker as a fully transparent pixel of the
// marker colour and the shadow marker in its own colour, which the importer
// reads back as the same indices.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/png_import.h"

namespace kolvo::builder {

// Indices stored bottom row first become an RGBA image, top row first.
// Indices without a palette colour (224 and above) are black.
RgbaImage RenderIndices(const std::vector<uint8_t>& indices, int width, int height);

// The PNG file of an RGBA image; false with `error` set when libpng refuses it.
bool EncodePng(const RgbaImage& image, std::vector<uint8_t>* png, std::string* error);

// True when importing the rendered image gives the indices back.
bool IndicesSurviveImport(const std::vector<uint8_t>& indices);

}  // namespace kolvo::builder
