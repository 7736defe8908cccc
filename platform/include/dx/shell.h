// What ShellExecuteW "opened": URLs are never handed to a host program, only
// recorded here, in order, for the tests of the interface that opens them.
#pragma once

#include <string>
#include <vector>

namespace dx {

std::vector<std::u16string> shellOpenedUrls();
void clearShellOpenedUrls();

}  // namespace dx
