#pragma once
// kolvo-build --web: one HTML page that runs a program in a browser. The
// page is a copy of the browser runtime (kolvo-web.html, from
// scripts/web_build.sh) with the program's container put in where the
// runtime's page has its program mark.
#include <cstdint>
#include <string>
#include <vector>

namespace kolvo::builder {

// Where the page's program goes in the browser runtime.
constexpr const char* kWebProgramMark = "<!--KOLVO-PROGRAM-->";

// The browser runtime: KOLVO_WEB_RUNTIME when set, else the first
// kolvo-web.html found beside kolvo-build, in ../build-web/ or in
// ../share/kolvo/ from it; empty when there is none.
std::string FindWebRuntime();

// Standard base64 with padding.
std::string Base64(const uint8_t* bytes, size_t size);

// The runtime page with the container in place of its mark; false (and why)
// when the runtime has no mark.
bool MakeWebPage(const std::string& runtime_page, const std::vector<uint8_t>& container,
                 std::string* page, std::string* error);

// The container of a program file that is not source: a bare container, a
// Kolvo executable or a Windows executable with its section; false (and
// why) when the file holds none.
bool ContainerOfProgramFile(const std::string& path, std::vector<uint8_t>* container,
                            std::string* error);

}  // namespace kolvo::builder
