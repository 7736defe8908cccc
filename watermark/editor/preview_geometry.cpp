// Where the preview pane puts the sheet's paper: the paper's size in model
// units for the current paper and orientation, the canvas every paper of
// the model is scaled against, and the page rectangle in the pane.
#include "editor/editor_state.h"

#include <settings/driver_query_blocks.h>
#include <settings/field_layout.h>
#include <win/gdi.h>
#include <win/strings.h>

#include <cstring>

namespace wm {
namespace {

// Works out where the paper lies in the preview. wmGetPreviewGeometry ties the steps together: it
// reads the paper's size and margins from the settings, takes the model's largest paper as a
// square canvas, and lets wmPagePlacement scale the one against the other into the pane. Paper,
// canvas and margins are in model units, while the page rectangle is in the client's pixels.
// Missing hosts, models or settings give zeros instead of a failure.
LONG settingAt(const BYTE* settings, DWORD offset) {
    LONG v = 0;
    if (settings) std::memcpy(&v, settings + offset, sizeof v);
    return v;
}

// The public orientation paired with the private one; 0 when none is.
LONG publicOrientation(const ds::ModelRecord& model, LONG privateValue) {
    // The list may be null, and otherwise must end with kListEnd.
    for (const ds::ValuePair* p = model.pOrientationValues; p && p->first != ds::kListEnd; ++p)
        if (p->second == privateValue) return p->first;
    return 0;
}

}  // namespace

void wmGetPaperGeometry(const ds::HostObject* host, BYTE* settings, SIZE* paper, POINT* offsets) noexcept {
    SIZE size{0, 0};
    POINT margin{0, 0};
    const ds::ModelRecord* model = host ? host->pModelRecord : nullptr;
    if (model != nullptr && model->pPapers != nullptr && model->iPaperCount > 0) {
        const bool portrait = publicOrientation(*model, settingAt(settings, ds::devmodeField("iOrientation").offset)) ==
                              DMORIENT_PORTRAIT;
        // An index into the model's paper table, not a DMPAPER number.
        const LONG index = settingAt(settings, ds::devmodeField("iPaperSize").offset);
        // The first paper is the fallback: it stays when the index is outside the table and the
        // driver query is absent or fails.
        ds::PaperRow row = model->pPapers[0];
        ds::SizeBlock portraitBlock{}, landscapeBlock{};
        if (index >= 0 && index < model->iPaperCount) {
            row = model->pPapers[index];
        } else if (host->pfnDriverQuery != nullptr) {
            ds::PaperRow asked{};
            // The query's row points at the two blocks declared further out. They have to outlive
            // this branch, because `row` keeps the pointers and is read below.
            asked.portrait = &portraitBlock;
            asked.landscape = &landscapeBlock;
            ds::UserPaperRecordQuery query{settings, index, &asked};
            if (host->pfnDriverQuery(const_cast<ds::HostObject*>(host), nullptr, settings,
                                     ds::kQueryUserPaperRecord, &query, 0) != 0)
                row = asked;
        }
        const ds::SizeBlock* block = portrait ? row.portrait : row.landscape;
        if (row.paperId == DMPAPER_USER) {
            const LONG w = settingAt(settings, ds::devmodeField("iPaperWidth").offset);
            const LONG h = settingAt(settings, ds::devmodeField("iPaperHeight").offset);
            // Custom sizes are stored as for portrait, so landscape swaps them: 2000 by 3000
            // becomes 3000 by 2000.
            size = portrait ? SIZE{w, h} : SIZE{h, w};
        } else if (block != nullptr) {
            size = {block->paperWidth, block->paperHeight};
        }
        // Custom paper takes its margins from the block too, although its size comes from the
        // settings.
        if (block != nullptr) margin = {block->leftMargin, block->topMargin};
    }
    if (paper) *paper = size;
    if (offsets) *offsets = margin;
}

void wmGetCanvasExtent(const ds::HostObject* host, SIZE* out) noexcept {
    LONG side = 0;
    if (host && host->pModelRecord) {
        const ds::Extent& e = host->pModelRecord->largestPaper;
        // A square on the longer side, so that turning the sheet does not change the scale: 3300
        // by 5100 gives 5100 both ways.
        side = e.width > e.height ? e.width : e.height;
    }
    if (out) *out = {side, side};
}

RECT wmPagePlacement(const RECT& client, SIZE paper, LONG canvasSide) noexcept {
    const LONG w = client.right - client.left;
    const LONG h = client.bottom - client.top;
    // The paper area is a centred square on nine tenths of the pane's shorter side. A pane of 200
    // by 300 gives a side of 180, from 10 to 190 across and 60 to 240 down.
    const LONG bw = MulDiv(w, 900, 1000);
    const LONG bh = MulDiv(h, 900, 1000);
    RECT square{(w - bw) >> 1, (h - bh) >> 1, 0, 0};
    square.right = square.left + bw;
    square.bottom = square.top + bh;
    if (w < h) {
        square.top = (h - bw) / 2;
        square.bottom = square.top + bw;
    } else if (w > h) {
        square.left = (w - bh) / 2;
        square.right = square.left + bh;
    }
    // Without a canvas there is no scale; the result is an empty rectangle, which no cursor
    // position can hit.
    if (canvasSide <= 0) return RECT{square.left, square.top, square.left, square.top};
    const LONG sw = square.right - square.left;
    const LONG sh = square.bottom - square.top;
    // With that square and a canvas of 5100, a paper of 2550 by 3300 becomes 90 by 116 pixels, and
    // centring puts it at 55, 92 to 145, 208. MulDiv keeps the product in 64 bits and rounds.
    const LONG qw = MulDiv(sw, paper.cx, canvasSide);
    const LONG qh = MulDiv(sh, paper.cy, canvasSide);
    const LONG left = square.left + ((sw - qw) >> 1);
    const LONG top = square.top + ((sh - qh) >> 1);
    return RECT{left, top, left + qw, top + qh};
}

void wmGetPreviewGeometry(WatermarkEditorState* state, const RECT* client, RECT* page, SIZE* canvas, SIZE* paper,
                          POINT* offsets) noexcept {
    const ds::HostObject* host = hostOfState(state);
    BYTE* settings = wmFindModuleBlocks(nullptr, state, nullptr, nullptr, nullptr);
    SIZE size{}, side{};
    POINT margin{};
    wmGetPaperGeometry(host, settings, &size, &margin);
    wmGetCanvasExtent(host, &side);
    // Needs both pointers; the other outputs can be left null one by one.
    if (page && client) *page = wmPagePlacement(*client, size, side.cx);
    if (canvas) *canvas = side;
    if (paper) *paper = size;
    if (offsets) *offsets = margin;
}

}  // namespace wm
