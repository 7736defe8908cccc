// A dialog template resource read field by field, in either layout, inside
// its own bytes: the header with its font part, and each item with its class,
// title and creation data. A field that runs past the resource makes the
// whole template unreadable, so nothing is ever built from half a template.
#pragma once

#include <win/types.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace uic {

// Class names and titles are cut to this many characters when used.
inline constexpr size_t kTemplateTextLength = 255;

// A menu, class or title field: an ordinal (0xFFFF, then the ordinal) or a
// string; `stored` is the field's bytes as they lie in the resource.
struct TemplateField {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;  // cut to kTemplateTextLength characters
    std::span<const BYTE> stored;
};

struct TemplateHeader {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    WORD itemCount = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::span<const BYTE> menuClassTitle;  // the three fields as stored
    bool hasFont = false;
    WORD pointSize = 0;
    std::span<const BYTE> face;  // the typeface string with its terminator
};

struct TemplateControl {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    TemplateField windowClass;
    TemplateField title;
};

struct TemplateWalk {
    TemplateHeader header;
    std::vector<TemplateControl> controls;
};

// The template in `bytes`, or nothing when it is damaged (any field past the
// end) or an extended template of a version other than 1.
std::optional<TemplateWalk> walkTemplate(std::span<const BYTE> bytes);

// The class name of ordinals 0x80-0x85, else null.
LPCWSTR templateClassName(WORD ordinal) noexcept;

// The RT_DIALOG resource `name` of `module` as bytes; empty when it cannot be
// found, loaded or locked.
std::span<const BYTE> templateResource(HMODULE module, LPCWSTR name) noexcept;

// The two operations over template bytes already in hand (the fuzz target
// hands its own).
struct TemplateCopy;
struct PageData;
struct PageDescription;
void copyTemplateBytes(TemplateCopy* copy, std::span<const BYTE> bytes, INT track) noexcept;
INT createControlsFromBytes(HWND window, std::span<const BYTE> bytes, HMODULE module, PageData* textSource,
                            const PageDescription* pageItems) noexcept;

// One control of a walked template, moved by `origin` (pixels), with the
// right-to-left rules of its item in `matcher`; null when it cannot be made
// (an ordinal of no predefined class, a refused creation).
class RtlItemMatcher;
HWND createTemplateControl(HWND window, const TemplateControl& c, HMODULE module, PageData* textSource,
                           RtlItemMatcher& matcher, HFONT font, POINT origin) noexcept;

}  // namespace uic
