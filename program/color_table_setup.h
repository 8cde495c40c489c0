#pragma once
// Start-up's unpacking of the colour lookup table from its resource.
#include <cstddef>
#include <cstdint>

namespace kolvo {

// Allocates ColorLookupTable (once) and unpacks the built-in resource into it.
// False when the resource is missing or does not unpack to exactly the
// table's size; start-up then exits with 251.
bool UnpackColorLookupTable();

// The same for a given resource (header included).
bool UnpackColorLookupTable(const uint8_t* resource, size_t size);

}  // namespace kolvo
