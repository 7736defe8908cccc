// A modeless property sheet of one page that runs the core's page
// procedure over an engine sheet's host, with a pump that lets the sheet
// see its dialog messages: the page's items, its PageData, its sheet block
// and its tooltip are the core's own.
#pragma once

#include "controlstest/engine_fixture.h"

#include <controls/item_records.h>

#include <vector>

namespace uic::test {

class RealSheet {
public:
    // The page's template `templateId` from `resources`; `items` must stay
    // alive and in place while the sheet is open.
    RealSheet(EngineSheet& engine, HINSTANCE resources, LONG templateId, std::vector<ItemDescription>& items);
    ~RealSheet();
    RealSheet(const RealSheet&) = delete;
    RealSheet& operator=(const RealSheet&) = delete;

    HWND sheet() const { return sheet_; }
    HWND page() const { return page_; }
    PageData* data() const { return data_; }  // null when the page made none
    void close();  // destroys the sheet and runs what its pages post
    void pump() const;

private:
    PageDescription description_{};
    PageRecord record_{};
    HWND sheet_ = nullptr, page_ = nullptr;
    PageData* data_ = nullptr;
};

}  // namespace uic::test
