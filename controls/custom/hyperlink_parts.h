// What the hyperlink control's files share.
#pragma once

#include "controls/hyperlink.h"

namespace uic {

void paintHyperlink(HWND window, HyperlinkData* c) noexcept;

}  // namespace uic
