// An output sink that keeps what a job writes, to its file or its printer
// alike, in one byte vector: the recorder's tests and fuzz targets read
// their journals back from it.
#pragma once

#include "job/journal_output.h"

#include <vector>

namespace jf_test {

// The sink, appending to `into` from now on (null: to nothing, for a sink no
// job uses any longer).
const jf::OutputSink& keepingSink(std::vector<BYTE>* into);

}  // namespace jf_test
