// The package's debug text (OutputDebugStringW and OutputDebugStringA) as a
// program or a test that runs the package in its own process sees it: a
// listener gets every line whether or not DORVAX_DEBUG sends it to standard
// error, so a test can tell what the package said without reading stderr.
#pragma once

#include <functional>
#include <string_view>

namespace dx {

// Called with each piece of debug text as it was given (its own line ends
// included), on the thread that gave it.
using DebugTextListener = std::function<void(std::u16string_view text)>;
// Sets the listener of the process (empty: none); answers the one before.
DebugTextListener setDebugTextListener(DebugTextListener listener);

}  // namespace dx
