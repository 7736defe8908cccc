// Template copies and the controls the core makes from a template: every
// template of the language library and the fixtures of this test program,
// checked against the template as the platform's own reader sees it, and
// saved as pictures (build-test/test-output/controls-template-<id>.png).
#include "templates/template_test_support.h"
#include "templates/template_walk.h"

#include "controls/sheet_overrides.h"

#include <controlstest/sheet_fixture.h>
#include <dx/dialog_template.h>
#include <win/memory.h>
#include <win/user_windows.h>

#include <cstring>
#include <vector>

namespace uic::test {
namespace {

// Loads templates from the language library and from this program's own resources, then compares
// the copies byte for byte and the created windows property by property. The expected values come
// from a separate template reader, so a mistake in walkTemplate does not appear on both sides. The
// window tests first make a parent, then its controls, and look these up by id or by position. The
// fixture owns the modules and the frame, while the tests free their untracked copies themselves.
std::vector<BYTE> copyBytes(const TemplateCopy& copy) {
    const auto* at = reinterpret_cast<const BYTE*>(copy.dialogTemplate);
    return std::vector<BYTE>(at, at + GlobalSize(copy.memory));
}

// The standard-layout copy as the Part lays it out, from the template's own
// fields: header with no items, menu, class and title, point size and face.
std::vector<BYTE> expectedCopy(std::span<const BYTE> bytes) {
    const auto t = dx::user::readDialogTemplate(bytes);
    EXPECT_TRUE(t.has_value());
    // The first 18 bytes can be taken as they stand only because the source is a standard
    // template; bytes 8 and 9 are the item count, which is zero in the copy.
    std::vector<BYTE> out(bytes.begin(), bytes.begin() + 18);
    out[8] = out[9] = 0;
    auto words = [&](const std::u16string& s) {
        for (char16_t c : s) out.insert(out.end(), {static_cast<BYTE>(c & 0xff), static_cast<BYTE>(c >> 8)});
        out.insert(out.end(), {0, 0});
    };
    words(u"");  // no menu
    words(u"");  // no class
    words(t->title);
    out.insert(out.end(), {static_cast<BYTE>(t->pointSize), static_cast<BYTE>(t->pointSize >> 8)});
    words(t->font);
    return out;
}

std::u16string windowText(HWND w) {
    WCHAR text[300] = {};
    GetWindowTextW(w, text, 300);
    return text;
}

std::u16string className(HWND w) {
    WCHAR text[300] = {};
    GetClassNameW(w, text, 300);
    return text;
}

// Class names are compared without regard to case, since the registered name may be spelled
// otherwise than the template's: "button" comes back as "Button".
std::u16string lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

// What a template text becomes: string n for "#n" with n not 0, else the text.
std::u16string resolved(HMODULE module, const dx::user::TemplateName& title) {
    std::u16string text = title.text;
    // A digit from 1 to 9 must follow the mark, so "#", "#0" and "#A" stay as written, while
    // "#7006" loads string 7006.
    if (text.size() < 2 || text[0] != u'#' || text[1] < u'1' || text[1] > u'9') return text;
    WCHAR loaded[256] = {};
    LoadStringW(module, static_cast<UINT>(std::stoul(std::string(text.begin() + 1, text.end()))), loaded, 256);
    return loaded;
}

std::vector<HWND> children(HWND w) {
    std::vector<HWND> out;
    // Goes from the top of the Z order down. The handles are gathered first, so a caller may
    // destroy the windows while it goes through the list.
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

class Templates : public TemplateTest {};

TEST_F(Templates, EveryLibraryTemplateCopiesItsHeaderWithoutItems) {
    for (WORD id : kLibraryTemplates) {
        TemplateCopy copy;
        LoadTemplateCopy(&copy, library_, MAKEINTRESOURCEW(id), 0);
        ASSERT_NE(copy.dialogTemplate, nullptr) << id;
        EXPECT_FALSE(copy.tracked);
        EXPECT_EQ(copyBytes(copy), expectedCopy(dialogBytes(library_, id))) << id;
        EXPECT_EQ(copy.dialogTemplate->cdit, 0) << id;
        FreeTemplateCopy(&copy);
        EXPECT_EQ(copy.memory, nullptr);
    }
}

TEST_F(Templates, TrackedCopiesStayForTheSweep) {
    TemplateCopy copy;
    LoadTemplateCopy(&copy, library_, MAKEINTRESOURCEW(1000), 1);
    ASSERT_NE(copy.dialogTemplate, nullptr);
    EXPECT_TRUE(copy.tracked);
    FreeTemplateCopy(&copy);
    EXPECT_NE(copy.memory, nullptr) << "a tracked copy is not freed by its holder";
    EXPECT_EQ(UntrackHandle(kTrackedGlobalMemory, copy.memory, 1), 1);
}

TEST_F(Templates, MissingTemplatesGiveEmptyCopiesAndNoControls) {
    TemplateCopy copy;
    LoadTemplateCopy(&copy, library_, MAKEINTRESOURCEW(999), 0);
    EXPECT_EQ(copy.dialogTemplate, nullptr);
    EXPECT_EQ(copy.memory, nullptr);
    HWND frame = makeFrame(100, 100);
    EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(999), library_, nullptr, nullptr), 0);
    EXPECT_EQ(GetWindow(frame, GW_CHILD), nullptr);
}

TEST_F(Templates, AnExtendedTemplateGivesTheStandardCopyAndVersionTwoIsRefused) {
    TemplateCopy extended, standard, second;
    LoadTemplateCopy(&extended, self_, MAKEINTRESOURCEW(400), 0);
    LoadTemplateCopy(&standard, self_, MAKEINTRESOURCEW(401), 0);
    LoadTemplateCopy(&second, self_, MAKEINTRESOURCEW(402), 0);
    ASSERT_NE(extended.dialogTemplate, nullptr);
    ASSERT_NE(standard.dialogTemplate, nullptr);
    // An extended source has a help id, extra font fields and another order of the two styles;
    // none of this may reach the copy, so both come out the same to the byte.
    EXPECT_EQ(copyBytes(extended), copyBytes(standard));
    EXPECT_EQ(second.dialogTemplate, nullptr);
    HWND frame = makeFrame(200, 100);
    EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(402), self_, nullptr, nullptr), 0);
    EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(400), self_, nullptr, nullptr), 1);
    HWND hi = GetDlgItem(frame, 411);
    ASSERT_NE(hi, nullptr);
    EXPECT_EQ(windowText(hi), u"Hi");
    // WS_CHILD, WS_VISIBLE and WS_GROUP: 0x40000000 + 0x10000000 + 0x00020000. The exact match
    // also shows that style and extended style were not read in each other's place.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hi, GWL_STYLE)), 0x50020000u);
    FreeTemplateCopy(&extended);
    FreeTemplateCopy(&standard);
}

TEST_F(Templates, CreationDataKeepsTheNextItemAlignedAndUnknownOrdinalsAreSkipped) {
    HWND frame = makeFrame(200, 100);
    // The result is 1 although one item gets no window: it tells whether the template could be
    // read, not whether each control was made.
    EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(403), self_, nullptr, nullptr), 1);
    ASSERT_NE(GetDlgItem(frame, 421), nullptr);
    ASSERT_NE(GetDlgItem(frame, 422), nullptr);
    // Had the walk miscounted the creation data before this item, or missed the 4-byte boundary,
    // the title would be read from the wrong bytes.
    EXPECT_EQ(windowText(GetDlgItem(frame, 422)), u"B");
    EXPECT_EQ(GetDlgItem(frame, 423), nullptr) << "class ordinal 0x90";
    EXPECT_EQ(children(frame).size(), 2u);
}

TEST_F(Templates, ReferencesResolveOverridesFirstAndOtherHashTextsStay) {
    FixtureSheet sheet(64);
    sheet.data()->resourceInstance = self_;
    HWND frame = makeFrame(300, 100);
    SetPropW(frame, reinterpret_cast<LPCWSTR>(kPageDataProperty), sheet.data());
    ASSERT_EQ(uiAddTextOverride(frame, 7006, u"Overridden"), 1);
    EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(300), self_, sheet.data(), nullptr), 1);
    EXPECT_EQ(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, static_cast<LONG>(WS_EX_CONTEXTHELP))
        << "the header's extended style joins the window's";
    EXPECT_EQ(windowText(GetDlgItem(frame, 301)), u"Overridden");
    // For this title and the next two the parsed number is 0, which controlTitle takes as no
    // reference at all, even where the digit zero is written out.
    EXPECT_EQ(windowText(GetDlgItem(frame, 302)), u"#");
    EXPECT_EQ(windowText(GetDlgItem(frame, 303)), u"#A");
    EXPECT_EQ(windowText(GetDlgItem(frame, 304)), u"#0");
    EXPECT_EQ(windowText(GetDlgItem(frame, 306)), u"עותקים:") << "the string table after the overrides";
    HWND edit = GetDlgItem(frame, 305);
    // WS_BORDER is exchanged for the sunken client edge before the window is created, so the
    // border leaves one style word and appears in the other.
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & WS_BORDER, 0);
    EXPECT_EQ(GetWindowLongW(edit, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY),
              static_cast<LONG>(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY));
    // The second round uses the same ids, and GetDlgItem could find the old controls if they
    // stayed.
    for (HWND c : children(frame)) DestroyWindow(c);
    // Without a text source the module's own string table answers.
    EXPECT_EQ(CreateTemplateControls(frame, MAKEINTRESOURCEW(300), self_, nullptr, nullptr), 1);
    EXPECT_EQ(windowText(GetDlgItem(frame, 301)), u"הגדרות עמוד");
    // The frame lives until TearDown but the sheet ends with this test, so the window must not
    // keep a pointer to its data.
    RemovePropW(frame, reinterpret_cast<LPCWSTR>(kPageDataProperty));
}

// Each library template: the empty window from its copy gets exactly the
// template's controls, in order, where the dialog manager would put them.
TEST_F(Templates, EveryLibraryTemplateGetsExactlyItsControls) {
    for (WORD id : kLibraryTemplates) {
        const auto t = dx::user::readDialogTemplate(dialogBytes(library_, id));
        ASSERT_TRUE(t.has_value()) << id;
        TemplateCopy copy;
        HWND window = openCopy(library_, id, copy);
        ASSERT_NE(window, nullptr) << id;
        EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr) << "the copy brings no control";
        ASSERT_EQ(CreateTemplateControls(window, MAKEINTRESOURCEW(id), library_, nullptr, nullptr), 1);
        const std::vector<HWND> made = children(window);
        ASSERT_EQ(made.size(), t->items.size()) << id;
        for (size_t i = 0; i < made.size(); ++i) {
            const dx::user::TemplateItem& item = t->items[i];
            SCOPED_TRACE(testing::Message() << id << "/" << item.id);
            EXPECT_EQ(GetDlgCtrlID(made[i]), item.id);
            const std::u16string cls = item.windowClass.isOrdinal ? dx::user::predefinedClassName(item.windowClass.ordinal)
                                                                  : item.windowClass.text;
            EXPECT_EQ(lower(className(made[i])), lower(cls));
            // Combo and list boxes size themselves (closed height, whole
            // lines) and show their scroll bar when needed: the controls' own
            // doing.
            const bool combo = item.windowClass.isOrdinal && (item.windowClass.ordinal == 0x85 || item.windowClass.ordinal == 0x83);
            // Only the upper half is compared, as the meaning of the lower 16 bits depends on the
            // window class. Leaving out WS_BORDER gives 0xFF7F0000; for combo and list boxes,
            // leaving out WS_VSCROLL as well gives 0xFF5F0000.
            const DWORD kept = 0xFFFF0000u & ~WS_BORDER & ~(combo ? WS_VSCROLL : 0u);
            // A control of no size holds a setting the user never sees: no
            // stop of the keyboard.
            const bool holder = item.cx <= 0 || item.cy <= 0;
            const DWORD style = static_cast<DWORD>(GetWindowLongW(made[i], GWL_STYLE));
            EXPECT_EQ(style & kept, item.style & kept & ~(holder ? WS_TABSTOP : 0u));
            EXPECT_EQ(style & WS_BORDER, 0u);
            const DWORD ex = static_cast<DWORD>(GetWindowLongW(made[i], GWL_EXSTYLE));
            EXPECT_EQ(ex & WS_EX_NOPARENTNOTIFY, WS_EX_NOPARENTNOTIFY);
            if (item.style & WS_BORDER) {
                EXPECT_EQ(ex & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
            }
            // The rectangle carries position and size, not edges. Each value is scaled on its own,
            // so expected.right is a width in pixels and is compared with r.right - r.left.
            RECT expected{item.x, item.y, item.cx, item.cy};
            MapDialogRect(window, &expected);
            RECT r;
            GetWindowRect(made[i], &r);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_EQ(r.left, expected.left);
            EXPECT_EQ(r.top, expected.top);
            EXPECT_EQ(r.right - r.left, expected.right);
            if (!combo) {
                EXPECT_EQ(r.bottom - r.top, expected.bottom);
            }
            const bool textual = item.windowClass.isOrdinal && item.windowClass.ordinal != 0x84;
            // A combo box is left out of the title check but not of the font check below; classes
            // given by name and scroll bars (0x84) are left out of both.
            if (textual && item.windowClass.ordinal != 0x85) {
                EXPECT_EQ(windowText(made[i]), resolved(library_, item.title));
            }
            if (item.windowClass.isOrdinal && item.windowClass.ordinal != 0x84) {  // nor the stand-ins nor bars keep a font
                EXPECT_EQ(SendMessageW(made[i], WM_GETFONT, 0, 0), SendMessageW(window, WM_GETFONT, 0, 0));
            }
        }
        show();
        EXPECT_TRUE(dx::saveWindowPng(frame_, (pictureDir() / ("controls-template-" + std::to_string(id) + ".png")).string()));
        // For a page frame_ is the parent, for a dialog it is the window itself, so destroying it
        // takes the controls along either way. It is cleared so that TearDown does not destroy the
        // same handle again.
        DestroyWindow(frame_);
        frame_ = nullptr;
        FreeTemplateCopy(&copy);
    }
}

// Every cut of every library template is refused whole, or read within
// its bytes (a cut inside the last item's padding still reads).
TEST_F(Templates, EveryTruncationIsMissingOrWithinItsBytes) {
    for (WORD id : kLibraryTemplates) {
        const std::span<const BYTE> whole = dialogBytes(library_, id);
        ASSERT_TRUE(walkTemplate(whole).has_value()) << id;
        for (size_t n = 0; n < whole.size(); ++n) {
            std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            cut.shrink_to_fit();
            const auto walk = walkTemplate(cut);
            if (walk) {
                EXPECT_EQ(walk->controls.size(), walk->header.itemCount) << id << " cut at " << n;
            }
            if (walk) {
                // At most three bytes of padding follow the last item up to a 4-byte boundary. In
                // a template of 64 bytes whose last item ends at 61, the cuts at 61, 62 and 63 may
                // be read, and the one at 60 must be refused.
                EXPECT_GE(n + 0, whole.size() - 3) << id << " cut at " << n << " read as whole";
            }
        }
    }
}

}  // namespace
}  // namespace uic::test
