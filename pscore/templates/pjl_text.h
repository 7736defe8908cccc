// Settings text that goes into PJL lines.
#pragma once

#include <span>
#include <string>

namespace pscore {

// A value between quotation marks: quotation marks, CR, LF and every other
// control byte are dropped, so no setting can end the line or add a command.
// The text ends at its first NUL or at the end of the span.
std::string pjlQuotedValue(std::span<const char> text);

// A PostScript string's text without its escapes: "\(", "\)" and "\\"
// become the character they stand for.
std::string unescapedStringText(std::span<const char> text);

// A spool-time line exactly as the driver builds it:
// @PJL SET SPOOLTIME="ddd, dd MMM yyyy HH:mm:ss +hhmm" CR LF, then the NUL
// or the end of the field.
bool isSpoolTimeLine(std::span<const char> text);

// Empty, or one "@PJL " line ended by CR LF without other control bytes,
// whose command is not ENTER, JOB or EOJ.
bool isEmptyOrOnePjlLine(std::span<const char> text);

}  // namespace pscore
