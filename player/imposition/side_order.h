// The sides' print order once they exist: duplex padding and breaks, the
// print orders, sets, collated copies, manual duplex, instruction sides and
// the trailing blank. Each step keeps the SheetGroups in step with the list.
#pragma once

#include "imposition/page_table.h"

#include <span>

namespace player {

// The printer as the imposition asks it: an information context for a
// DEVMODE, its device capabilities and its escapes. Tests feed fixed answers.
class InfoContextHost {
public:
    virtual ~InfoContextHost() = default;
    // Makes an information context for this DEVMODE the current one, deleting the last.
    virtual bool createInfoContext(std::span<const BYTE> devmode) = 0;
    virtual bool hasInfoContext() const = 0;
    virtual void deleteInfoContext() = 0;
    // GetDeviceCaps of the current information context.
    virtual int deviceCaps(int index) = 0;
    // ExtEscape on the current information context.
    virtual int escape(int code, std::span<const BYTE> in, std::span<BYTE> out) = 0;
    // The DEVMODE at a journal offset: length bytes, or when length is 0 a
    // u16 length and then that many bytes. Empty on a failed read.
    virtual journal::Bytes readDevmode(DWORD offset, WORD length) = 0;
};

// Pairs the sides into sheets again: fronts and, in a duplex job, backs.
void jpGroupSheets(PageTable& table);
// A copy of the side, without pages, blank and not a copy.
SheetNode jpBlankCopy(const SheetNode& side);
// Its blank copy inserted after the side.
void jpInsertBlankSide(PageTable& table, std::size_t after);

bool jpPadDuplexSides(PageTable& table, const ImpositionSettings& settings);
void jpBreakDuplexOnPaperChange(PageTable& table, const journal::JobFinishingConfig& config);
void jpReverseSheets(PageTable& table);
void jpReverseSides(PageTable& table);
bool jpApplyPageSelection(PageTable& table, const ImpositionSettings& settings, InfoContextHost& host);
// Appends the sides of a sheet to out; for set k > 0 as copies of set k.
void jpCopyGroup(const PageTable& table, const SheetGroup& group, DWORD set, std::vector<SheetNode>& out);
bool jpAddSets(PageTable& table, DWORD sets);
bool jpAddCollatedCopies(PageTable& table, const journal::JobFinishingConfig& config);
void jpOrderManualDuplex(PageTable& table, const journal::JobFinishingConfig& config);
void jpAddInstructionSides(PageTable& table, const journal::JobFinishingConfig& config);
void jpDropTrailingBlank(PageTable& table, const journal::JobFinishingConfig& config);

// The page at index of the side is its last.
bool jpIsLastPageOnSide(const SheetNode& side, std::size_t index);
// Frees a side; its pages go with the last side that shares them.
void jpFreeSide(PageTable& table, std::size_t index);
void jpFreePageTable(PageTable& table);

// Steps 8 to 18 over sides already placed: false on an error.
bool jpOrderSides(PageTable& table, const ImpositionSettings& settings, InfoContextHost& host);

}  // namespace player
