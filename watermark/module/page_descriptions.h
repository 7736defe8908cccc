// The watermark editor's three PageDescriptions: the page of the printing
// preferences and the edit and new-watermark dialogs.
#pragma once

#include <controls/item_records.h>

namespace wm {

inline constexpr LONG kPageTemplate = 19000;
inline constexpr LONG kEditDialogTemplate = 19100;
inline constexpr LONG kNewDialogTemplate = 19200;
inline constexpr DWORD kPageItemCount = 33;
inline constexpr DWORD kDialogItemCount = 27;

// Writable: the page number is set at every add-pages call.
uic::PageDescription& watermarkPage() noexcept;
const uic::PageDescription& editDialog() noexcept;
const uic::PageDescription& newDialog() noexcept;

}  // namespace wm
