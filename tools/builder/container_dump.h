#pragma once
// A readable listing of a container: header, directory, the three trees with
// element names, and the data sections in summary. Damaged input is reported
// and the listing stops there; nothing is read outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace kolvo::builder {

// True when the whole container could be listed.
bool DumpContainer(const uint8_t* data, size_t size, std::ostream& out);

// A file holding a container: an executable made by kolvo-build, a Windows
// executable with a ".klvprg" section, or a bare container. False when the
// file cannot be read or the container is damaged.
bool DumpFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace kolvo::builder
