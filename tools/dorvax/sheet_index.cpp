#include "sheet_index.h"

#include <fstream>

namespace dorvax {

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

bool writeSheetIndex(const std::filesystem::path& file, const std::vector<IndexedSheet>& sheets, bool properties) {
    const std::string what = properties ? "printer properties" : "printing preferences";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>The "
        << what << " of the package's printers</title>\n"
        << "<style>body{font-family:sans-serif}figure{display:inline-block;margin:8px;vertical-align:top}"
           "figcaption{text-align:center}</style>\n</head>\n<body>\n<h1>The "
        << what << " of the package's printers</h1>\n";
    for (const IndexedSheet& sheet : sheets) {
        out << "<section>\n<h2>" << htmlText(sheet.printer) << "</h2>\n";
        for (const IndexedPage& page : sheet.pages) {
            const std::string caption = htmlText(sheet.printer + ": " + page.title);
            out << "<figure><img src=\"" << htmlText(page.file) << "\" alt=\"" << caption << "\"><figcaption>"
                << htmlText(page.title) << "</figcaption></figure>\n";
        }
        out << "</section>\n";
    }
    out << "</body>\n</html>\n";
    return static_cast<bool>(out);
}

}  // namespace dorvax
