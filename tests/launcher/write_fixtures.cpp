// Writes the launcher's end-to-end fixtures into a folder:
//   kolvo_launcher_fixtures OUT_DIR RUNTIME
// or checks that a runtime carries exactly one descriptor marker:
//   kolvo_launcher_fixtures --check-runtime RUNTIME
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/executable_image.h"
#include "tests/launcher/fixture_bytes.h"

namespace {

using kolvo::fixtures::Bytes;
using kolvo::fixtures::BuildContainer;
using kolvo::fixtures::ContainerSpec;
using kolvo::fixtures::MinimalProgramSpec;

bool ReadFile(const std::string& path, Bytes* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const Bytes& bytes, bool executable = false) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return false;
  return !executable || chmod(path.c_str(), 0755) == 0;
}

int CountMarkers(const Bytes& runtime) {
  const kolvo::EmbeddedDescriptor own = kolvo::OwnDescriptor();
  const std::string_view haystack(reinterpret_cast<const char*>(runtime.data()), runtime.size());
  const std::string_view marker(reinterpret_cast<const char*>(own.marker),
                                kolvo::kDescriptorMarkerSize);
  int count = 0;
  for (size_t at = haystack.find(marker); at != std::string_view::npos;
       at = haystack.find(marker, at + 1)) {
    ++count;
  }
  return count;
}

ContainerSpec With(void (*change)(ContainerSpec&)) {
  ContainerSpec spec = MinimalProgramSpec();
  change(spec);
  return spec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR RUNTIME | --check-runtime RUNTIME\n", argv[0]);
    return 1;
  }
  Bytes runtime;
  if (!ReadFile(argv[2], &runtime)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  if (std::string_view(argv[1]) == "--check-runtime") {
    const int count = CountMarkers(runtime);
    std::printf("descriptor markers in %s: %d\n", argv[2], count);
    const kolvo::EmbeddedDescriptor fresh =
        kolvo::ReadDescriptor(runtime.data(), kolvo::FindDescriptor(runtime.data(), runtime.size()));
    if (count == 1 && (fresh.container_offset != 0 || fresh.container_size != 0)) {
      std::printf("the runtime's descriptor is not fresh\n");
      return 1;
    }
    return count == 1 ? 0 : 1;
  }

  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);

  const Bytes well_formed = BuildContainer(MinimalProgramSpec());
  Bytes too_small = well_formed;
  too_small.resize(499);
  Bytes directory_cut = well_formed;
  directory_cut.resize(510);
  const Bytes wrong_magic = BuildContainer(With([](ContainerSpec& s) { s.magic = {'K', 'L', 'X', 1}; }));
  const Bytes klv2 = BuildContainer(With([](ContainerSpec& s) { s.magic = {'K', 'L', 'V', 2}; }));
  const Bytes scrambled = BuildContainer(With([](ContainerSpec& s) { s.magic = {'R', 'E', 'L', 1}; }));
  const Bytes past_end = BuildContainer(With([](ContainerSpec& s) { s.sections[12].size = 9; }));
  const Bytes header_past_end =
      BuildContainer(With([](ContainerSpec& s) { s.header_offset = 0x10000; }));
  const Bytes wrapping = BuildContainer(With([](ContainerSpec& s) {
    s.sections[0].size = 0xFFFFFFF0u;
    s.sections[1].size = 0x10u;
  }));

  bool ok = true;
  ok &= WriteFile(dir + "/well_formed.klv", well_formed);
  ok &= WriteFile(dir + "/with space.klv", well_formed);
  ok &= WriteFile(dir + "/scrambled.klv", scrambled);
  ok &= WriteFile(dir + "/too_small.klv", too_small);
  ok &= WriteFile(dir + "/directory_cut.klv", directory_cut);
  ok &= WriteFile(dir + "/wrong_magic.klv", wrong_magic);
  ok &= WriteFile(dir + "/klv2.klv", klv2);
  ok &= WriteFile(dir + "/past_end.klv", past_end);
  ok &= WriteFile(dir + "/header_past_end.klv", header_past_end);
  ok &= WriteFile(dir + "/wrapping.klv", wrapping);
  ok &= WriteFile(dir + "/empty.klv", Bytes{});

  Bytes executable;
  ok &= kolvo::MakeExecutable(runtime.data(), runtime.size(), well_formed.data(),
                              well_formed.size(), &executable) &&
        WriteFile(dir + "/embedded_ok", executable, true);
  ok &= kolvo::MakeExecutable(runtime.data(), runtime.size(), klv2.data(), klv2.size(),
                              &executable) &&
        WriteFile(dir + "/embedded_bad", executable, true);
  ok &= kolvo::MakeExecutable(runtime.data(), runtime.size(), too_small.data(), too_small.size(),
                              &executable) &&
        WriteFile(dir + "/embedded_small", executable, true);

  using kolvo::fixtures::BuildWindowsExecutable;
  using kolvo::fixtures::WindowsSpec;
  ok &= WriteFile(dir + "/windows_ok.exe", BuildWindowsExecutable(well_formed, WindowsSpec{}));
  WindowsSpec raw_only;
  raw_only.virtual_size = 0;
  ok &= WriteFile(dir + "/windows_raw_size.exe", BuildWindowsExecutable(scrambled, raw_only));
  ok &= WriteFile(dir + "/windows_bad.exe", BuildWindowsExecutable(klv2, WindowsSpec{}));
  WindowsSpec outside;
  outside.raw_pointer = 0x00F00000;
  ok &= WriteFile(dir + "/windows_outside.exe", BuildWindowsExecutable(well_formed, outside));
  WindowsSpec unnamed;
  unnamed.section_name = ".data";
  ok &= WriteFile(dir + "/windows_no_section.exe", BuildWindowsExecutable(well_formed, unnamed));

  if (!ok) {
    std::fprintf(stderr, "could not write the fixtures into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
