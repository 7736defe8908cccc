// What one build of a sheet's pages keeps: the modules, the activation
// context, the page records with the template copies behind them, and the
// running page number. Private to the sheet construction.
#pragma once

#include "controls/dialog_templates.h"
#include "controls/page_data.h"
#include "controls/sheet_construction.h"

#include <win/types.h>

#include <atomic>

namespace uic {

struct BuildLife;

// One element of a build's page record array: the PageRecord the page
// procedure receives first, then what the build frees with the page.
struct BuiltPage {
    PageRecord record;
    TemplateCopy copy;
    BuildLife* life;
    LPFNPSPCALLBACKW chained;  // an added page's own callback, called first
};

// The array's block starts with this header; the pages follow.
struct BuildLife {
    HGLOBAL block;
    HANDLE context;          // null without one
    std::atomic<LONG> pages;  // pages made and not yet released, plus one while the build runs
    DWORD capacity;
    BuiltPage* built() { return reinterpret_cast<BuiltPage*>(this + 1); }
};

struct SheetBuild {
    const ds::DriverServicesTable* services = nullptr;
    void* session = nullptr;
    PageData probe{};  // services and session only: the service helpers' argument
    HMODULE driver = nullptr;
    HMODULE language = nullptr;
    HANDLE context = nullptr;
    BuildLife* life = nullptr;
    DWORD slots = 0;         // records used
    DWORD made = 0;          // pages created
    LONG nextNumber = 0;     // the running page number
    bool anyHelp = false;
    bool ownSheet = false;   // no page callbacks but the added pages' own
};

// Allocation points the tests can make fail; the private heap and global
// memory otherwise.
struct ConstructionAllocators {
    void* (*sortList)(SIZE_T bytes) noexcept;
    HGLOBAL (*addedPages)(UINT flags, SIZE_T bytes) noexcept;  // the host's added-page array
    HGLOBAL (*records)(UINT flags, SIZE_T bytes) noexcept;     // a build's page record array
};
ConstructionAllocators& Allocators() noexcept;

void beginBuild(SheetBuild& b, const ds::DriverServicesTable* services, void* session) noexcept;
// The activation context of the core's own module (manifest resource 1), or
// null when KERNEL32 has no CreateActCtxW or the context cannot be made.
HANDLE createSheetContext() noexcept;
// The record array for `pages` pages, zeroed and tracked; false without memory.
bool allocateRecords(SheetBuild& b, DWORD pages) noexcept;
// Frees the record array, its template copies and the context (once).
void releaseBuild(BuildLife* life) noexcept;
// Drops one hold (a page's, or the build's own); the last frees the build.
void dropHold(BuildLife* life) noexcept;
// Every wanted model page of the page list, then every wanted added page.
void preparePages(SheetBuild& b, const ds::PageList& list) noexcept;
// The handles made, in ascending page id (creation order when the sort list
// cannot be had), at most `limit`; answers their number.
DWORD orderedHandles(const SheetBuild& b, HPROPSHEETPAGE* out, DWORD limit) noexcept;

}  // namespace uic
