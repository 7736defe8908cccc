// The computed fragments of the prolog and page text: the pieces whose text
// depends on computed values. Fragments that need the page layout, the
// filter stack or the font tables are written by their owners.
#pragma once

#include "templates/template_host.h"

#include <span>
#include <string>

namespace pscore {

// Device-record values the fragments read and keep.
struct FragmentState {
    bool epsOutput = false;          // destination EPS by remap, or macro mode
    bool epsPrintingPlain = false;   // EPS printing without the special pass-through
    bool pageDeviceQueryArmed = false;
    bool resetInDocument = false;
    bool sheetBreakPending = false;
    bool duplexBreakPending = false;
    bool endOfSetupWritten = false;  // kept across the document
    bool pageHeadWritten = false;    // kept while the page begins
    bool colourAtDriver = false;     // iColourAtDriver through its remap
    LONG pagesEmitted = 0;
    LONG sheetPosition = 0;
    LONG sheetsCompleted = 0;
    LONG lastDuplexParity = 0;
    LONG imageable[4] = {};          // left, top, width, height in 1/256 point, as the page is drawn
    LONG page[2] = {};               // the page's width and height as it is drawn, in 1/256 point
    LONG greyWeights[3] = {74, 155, 27};  // red, green, blue, sum 256
    LONG defaultScreenFrequency = 106;    // model words 21 and 20, in units of 10
    LONG defaultScreenAngle = 45;
};

// Where fragments write; procsets and injections come from the caller.
class FragmentOutput {
public:
    virtual ~FragmentOutput() = default;
    virtual bool write(std::string_view text) = 0;
    virtual bool sendProcset(WORD id) = 0;  // false: missing or failed
    // A format resource filled with the values; false: missing, not matching, or failed.
    virtual bool formatProcset(WORD id, std::span<const LONG> values) = 0;
    virtual bool injection(DWORD id) = 0;
};

enum class FragmentResult { Written, Failed, NotHere };

// Writes fragment n; NotHere for the fragments other modules write
// (8, 10, 11, 14, 15, 16, 17, 20).
FragmentResult writeFragment(DWORD n, const TemplateSettings& settings, FragmentState& state, FragmentOutput& out);

}  // namespace pscore
