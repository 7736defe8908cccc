// Escaping for text inside PostScript string parentheses.
#include "filters/stage_buffer.h"

namespace pscore {
namespace {

// The longest escape takes 4 bytes, so a block filled to at most 4091 has room for one more.
constexpr DWORD kDrainAt = 4092;

// The named escapes; 0 when the byte has none.
char namedEscape(BYTE b) {
    switch (b) {
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\f': return 'f';
        case '\r': return 'r';
        case '(': return '(';
        case ')': return ')';
        case '\\': return '\\';
        default: return 0;
    }
}

void putEscaped(StageBuffer& out, BYTE b) {
    // Named escapes are tried first; otherwise a newline, being below 0x20, would come out in
    // octal.
    if (char named = namedEscape(b)) {
        out.put('\\');
        out.put(static_cast<BYTE>(named));
    } else if (b < 0x20 || b > 0x7E) {
        out.put('\\');
        // Three digits every time, so that a digit following in the text is not read as part of
        // the escape: 0x1B gives \033.
        out.put(static_cast<BYTE>('0' + (b >> 6)));
        out.put(static_cast<BYTE>('0' + ((b >> 3) & 7)));
        out.put(static_cast<BYTE>('0' + (b & 7)));
    } else {
        out.put(b);
    }
}

class StringEscapeStage final : public Stage {
public:
    using Stage::Stage;

    BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept override {
        for (DWORD i = 0; i < count; ++i) {
            putEscaped(out_, bytes[i]);
            if (out_.used >= kDrainAt && !out_.drain(pdev, *this)) return FALSE;
        }
        // Nothing is held between writes, so the inherited flush and finish are enough.
        return out_.drain(pdev, *this);
    }

private:
    StageBuffer out_;
};

}  // namespace

BOOL constructStringEscape(PdlPdev*, FilterStage* stage, const void*) noexcept {
    return installStage<StringEscapeStage>(stage);
}

}  // namespace pscore
