// What the stand-in HTML host library (MERVANTH.DLL of the tests) keeps of
// its view windows, read and steered by the tests through its export
// "dxStandInView": every message as "<number> <entries>", the form it holds
// from the properties it was sent, and whether it answers value requests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace standin {

// The class the stand-in library registers when it is loaded; the test
// page templates name it.
inline constexpr char16_t kViewClass[] = u"StandInHtmlView";

// The rows the view draws, top to bottom, each 26 pixels high from y 4.
inline constexpr int kRowTop = 4, kRowHeight = 26;

struct ViewRecord {
    std::vector<std::string> log;
    std::map<std::u16string, std::u16string> form;
    bool answers = true;
};

using ViewRecordFunction = ViewRecord* (*)() noexcept;
inline constexpr char kViewRecordExport[] = "dxStandInView";

}  // namespace standin
