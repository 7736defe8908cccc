// The manual duplex prompt: after the first pass the printer is flushed and
// the user is asked, in a box owned by the player window, to put the printed
// sheets back. The worker waits in the box; the window keeps its loop.
#include "imposition/gdi_table.h"
#include "reader/player_strings.h"
#include "sheets/sheet_output.h"

#include <pscore/private_escapes.h>
#include <win/user.h>

#include <string>

namespace player {
namespace {

// The template: a library string the journal names, the journal's own text,
// or the player's message.
std::u16string promptTemplate(PlayerContext& ctx, bool& loaded) {
    const journal::JobFinishingConfig& config = ctx.imposition.config;
    loaded = true;
    if (!config.hasFlag(journal::kFlagDuplexTextId) && config.hasFlag(journal::kFlagDuplexTextFollows))
        return ctx.extras.duplexText;
    LPCWSTR text = config.hasFlag(journal::kFlagDuplexTextId)
                       ? jpLoadJournalString(ctx, kMessageDuplexPrompt, ctx.extras.duplexTextId)
                       : jpLoadString(ctx, kMessageDuplexPrompt, 0);
    loaded = text != nullptr;
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

std::u16string jpFormatDuplexPrompt(std::u16string_view text, DWORD n) {
    // The template may come from the journal: it is never read as a format.
    std::u16string out;
    const std::size_t at = text.find(u"%d");
    if (at == std::u16string_view::npos) return std::u16string(text);
    const std::string digits = std::to_string(n);
    out.reserve(text.size() + digits.size());
    out.append(text.substr(0, at));
    out.append(digits.begin(), digits.end());
    out.append(text.substr(at + 2));
    return out;
}

int jpPromptManualDuplex(PlayerContext& ctx, DWORD count) {
    bool loaded = false;
    const std::u16string text = jpFormatDuplexPrompt(promptTemplate(ctx, loaded), count);
    if (!loaded) return ctx.fail();
    const std::u16string caption = ctx.header.document;
    ctx.gdi->extEscape(ctx.printerDC, pscore::PDLESC_PADFLUSH, 0, nullptr, 0, nullptr);
    MessageBoxW(ctx.window, text.c_str(), caption.c_str(), MB_OK);
    return ctx.error();
}

}  // namespace player
