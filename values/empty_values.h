#pragma once
// The shared empty values of the image types, made once during start-up
// before any value is created and never freed.

namespace kolvo {

// Allocates and zero-fills the 1024 pixels of the empty icon and of the empty
// 32 x 32 picture, then creates the empty map (one cell holding the empty
// icon) and the empty sprite (one phase, one direction, the empty picture).
// A second call does nothing.
void CreateSharedEmptyValues();

}  // namespace kolvo
