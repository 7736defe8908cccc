// The index.html that `dorvax sheet --all` writes beside its pictures: every
// printer's pages at once, each with its printer and page name, and under
// each page the dialogs its buttons open.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dorvax {

struct IndexedDialog {
    std::string file;     // the picture, beside the index
    std::string caption;  // the dialog's caption
};

struct IndexedPage {
    std::string file;   // the picture, beside the index; empty for none
    std::string title;  // the page's tab
    std::vector<IndexedDialog> dialogs;
};

struct IndexedSheet {
    std::string printer;
    std::vector<IndexedPage> pages;
};

// Names are written as text: markup in a printer or page name shows as it
// is. False when the file cannot be written.
bool writeSheetIndex(const std::filesystem::path& file, const std::vector<IndexedSheet>& sheets, bool properties);

// Text made safe for HTML element content and attribute values.
std::string htmlText(const std::string& text);

}  // namespace dorvax
