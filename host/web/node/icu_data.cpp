// The runtime under node reads ICU's data from the web build's library
// folder: the wasm ICU has no data compiled in.
#include <unicode/putil.h>

namespace {

struct IcuDataDirectory {
  IcuDataDirectory() { u_setDataDirectory(KOLVO_ICU_DATA_DIR); }
};
const IcuDataDirectory use_web_icu_data;

}  // namespace
