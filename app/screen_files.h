#pragma once
// The launcher's --screenshot and --frames: the composed screen (the frame
// buffer at zoom 1, through the screen palette) as PNG files.
#include "host/host.h"

namespace kolvo {

// With --frames DIR, every blit's composed screen goes to DIR/NNNNNN.png,
// N being the tick of the blit; the directory is made when missing.
void InstallFrameFiles(Host& host, const RunOptions& options);

// With --screenshot FILE, writes the frame buffer as it is now. False when
// it was asked for and could not be written.
bool WriteScreenshot(const RunOptions& options);

}  // namespace kolvo
