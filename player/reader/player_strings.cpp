// The player's messages: a message number maps to a string id of the
// language library; loaded texts live in two slots of one buffer.
#include "reader/player_strings.h"

#include <win/resources.h>
#include <win/strings.h>

#include <algorithm>
#include <cstdio>

namespace player {
namespace {

constexpr int kBufferChars = kStringSlots * kStringSlotChars;

void freeStrings(PlayerContext& ctx) { ctx.strings.reset(); }

bool allocateStrings(PlayerContext& ctx) {
    // A buffer that exists is kept, so loading into one slot leaves the text in the other alone.
    if (!ctx.strings) ctx.strings.reset(new (std::nothrow) char16_t[kBufferChars]());
    return ctx.strings != nullptr;
}

MessageEntry* entryOf(PlayerContext& ctx, int message) {
    auto it = std::find_if(ctx.messages.begin(), ctx.messages.end(), [&](const MessageEntry& e) { return e.message == message; });
    return it == ctx.messages.end() ? nullptr : &*it;
}

void fallback(char16_t* slot, int message) {
    char text[kStringSlotChars];
    std::snprintf(text, sizeof text, "String %d not found", message);
    int i = 0;
    // Widening char by char is enough, as the format yields only ASCII.
    for (; text[i] && i < kStringSlotChars - 1; ++i) slot[i] = static_cast<char16_t>(text[i]);
    slot[i] = u'\0';
}

}  // namespace

// The answer points into the shared buffer: it holds until the same slot is loaded again or the
// strings are freed.
LPCWSTR jpLoadString(PlayerContext& ctx, int message, int slot) {
    if (message == kMessageFreeStrings) {
        freeStrings(ctx);
        return nullptr;
    }
    if (slot < 0 || slot >= kStringSlots || !allocateStrings(ctx)) return nullptr;
    char16_t* text = ctx.strings.get() + slot * kStringSlotChars;
    const MessageEntry* entry = entryOf(ctx, message);
    // LoadStringW answers 0 for an id the library does not have, so an unknown message, an absent
    // library and an absent string all end in the fallback text.
    if (!entry || !ctx.language || LoadStringW(ctx.language, entry->stringId, text, kStringSlotChars) <= 0)
        fallback(text, message);
    return text;
}

LPCWSTR jpLoadClassName(PlayerContext& ctx) { return jpLoadString(ctx, kMessageClassName, 0); }

LPCWSTR jpLoadJournalString(PlayerContext& ctx, int message, UINT stringId) {
    MessageEntry* entry = entryOf(ctx, message);
    // The new id stays in ctx.messages until reset(), so later jpLoadString calls use it too. A
    // change frees the buffer, and with it the texts of both slots; the same id again keeps it.
    if (entry && entry->stringId != stringId) {
        entry->stringId = stringId;
        freeStrings(ctx);
        if (!allocateStrings(ctx)) return nullptr;
    }
    return jpLoadString(ctx, message, 0);
}

}  // namespace player
