/*
 * Writes one HTML page from front to back into a file stream: the head with its inline style, then
 * a section for each sheet, whose pages go through writePage and whose pictures go through
 * writeFigure. The names that come from the caller pass through htmlText on their way out, while
 * the fixed markup and the two wordings of the heading are written as they stand.
 */
#include "sheet_index.h"

#include <fstream>

namespace dorvax {

// A single pass that appends to a separate string, so the ampersand of an entity just written is
// not escaped again. Other bytes are copied unchanged, which keeps UTF-8 sequences whole.
std::string htmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

namespace {

void writeFigure(std::ofstream& out, const std::string& file, const std::string& alt, const std::string& caption) {
    out << "<figure><img src=\"" << htmlText(file) << "\" alt=\"" << htmlText(alt) << "\"><figcaption>"
        << htmlText(caption) << "</figcaption></figure>\n";
}

// A page's picture, then the dialogs its buttons open, each named with the
// printer, the page and its caption.
void writePage(std::ofstream& out, const std::string& printer, const IndexedPage& page) {
    if (!page.file.empty()) writeFigure(out, page.file, printer + ": " + page.title, page.title);
    // Without this return a page that has no dialogs would still get a heading and an empty
    // indented block.
    if (page.dialogs.empty()) return;
    out << "<div class=\"dialogs\">\n<h3>" << htmlText(page.title) << ": its dialogs</h3>\n";
    for (const IndexedDialog& dialog : page.dialogs)
        writeFigure(out, dialog.file, printer + ": " + page.title + ": " + dialog.caption, dialog.caption);
    out << "</div>\n";
}

}  // namespace

bool writeSheetIndex(const std::filesystem::path& file, const std::vector<IndexedSheet>& sheets, bool properties) {
    const std::string what = properties ? "printer properties" : "printing preferences";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Opening creates a missing file but not a missing folder, so the folder must exist before the
    // call.
    if (!out) return false;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>The "
        << what << " of the package's printers</title>\n"
        << "<style>body{font-family:sans-serif}figure{display:inline-block;margin:8px;vertical-align:top}"
           "figcaption{text-align:center}.dialogs{margin-left:32px}</style>\n</head>\n<body>\n<h1>The "
        << what << " of the package's printers</h1>\n";
    for (const IndexedSheet& sheet : sheets) {
        out << "<section>\n<h2>" << htmlText(sheet.printer) << "</h2>\n";
        for (const IndexedPage& page : sheet.pages) writePage(out, sheet.printer, page);
        out << "</section>\n";
    }
    out << "</body>\n</html>\n";
    return static_cast<bool>(out);
}

}  // namespace dorvax
