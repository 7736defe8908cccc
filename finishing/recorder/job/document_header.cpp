// The journal's document header (type 1): the job's names, its DEVMODE
// marked for playback, and the escapes that came before the first page.
#include "job/document_recording.h"
#include "job/finishing_settings.h"
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/pdev_access.h"

#include <journal/playback_marker.h>
#include <settings/setting_codes.h>

#include <span>

namespace jf {
namespace {

constexpr DWORD kPortNameCode = ds::devmodeCode("szPortName");

// A header string: characters with their byte length, which has to fit a u16.
struct HeaderText {
    const WCHAR* text = nullptr;
    WORD bytes = 0;
};

bool highSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// A text too long for its length field is cut after a whole character.
HeaderText headerText(const WCHAR* text, std::size_t chars) {
    constexpr std::size_t kMostChars = 0xFFFF / sizeof(WCHAR);
    if (text == nullptr) return {};
    if (chars > kMostChars) {
        chars = kMostChars;
        if (highSurrogate(text[chars - 1])) --chars;
    }
    return {text, static_cast<WORD>(chars * sizeof(WCHAR))};
}

HeaderText datumText(const JfJobState& state, JobDatumIndex index) {
    const JobDatum& datum = state.data[index];
    return headerText(datum.text, datum.bytes / sizeof(WCHAR));
}

// szPortName of the live DEVMODE's private part, up to its terminator.
HeaderText portText(const pscore::PdlPdevPrefix& p) {
    const DWORD chars = ds::hostView(*p.pHostObject, p.pDevmode).wideLength(kPortNameCode);
    const BYTE* at = dsSettingAddress(p.pHostObject, p.pDevmode, kPortNameCode, chars * sizeof(WCHAR));
    return at != nullptr ? headerText(reinterpret_cast<const WCHAR*>(at), chars) : HeaderText{};
}

bool hidesPlayer(const pscore::PdlPdevPrefix& p) {
    const ds::FinishingModelTable* table = finishingModel(p.pHostObject);
    return table != nullptr && FinishingSettings(*p.pHostObject, *table, p.pDevmode).hiddenPlayer();
}

// The escape block's length from the entries themselves; false past 4 GiB.
bool escapeBlockBytes(const JfJobState& state, DWORD& total) {
    total = 0;
    for (const ListNode* node = state.earlyEscapes; node != nullptr; node = node->next) {
        const auto* escape = reinterpret_cast<const EarlyEscape*>(node);
        const DWORD head = escape->raw ? 0 : DWORD{journal::fixedSize<journal::EscapeHead>()};
        if (escape->length > 0xFFFFFFFFu - head || escape->length + head > 0xFFFFFFFFu - total) return false;
        total += escape->length + head;
    }
    return true;
}

void appendEscapes(pscore::PdlPdevPrefix& p, const JfJobState& state) {
    for (const ListNode* node = state.earlyEscapes; node != nullptr; node = node->next) {
        const auto* escape = reinterpret_cast<const EarlyEscape*>(node);
        if (!escape->raw) appendFixed(&p, journal::EscapeHead{escape->escape, escape->length});
        jfAppend(&p, escape->data(), escape->length);
    }
}

}  // namespace

DWORD writeDocumentHeader(pscore::PdlPdevPrefix& p, JfJobState& state, bool byEscape) noexcept {
    const DWORD devmodeBytes = journalDevmodeBytes(p);
    if (devmodeBytes == 0) return setStickyError(state, ERROR_INVALID_DATA);
    journal::DocumentHeaderHead head;
    if (!escapeBlockBytes(state, head.escapeBlockBytes)) return setStickyError(state, ERROR_ARITHMETIC_OVERFLOW);
    const HeaderText strings[journal::kHeaderStringCount] = {
        {}, datumText(state, kDatumPrinterName), portText(p), datumText(state, kDatumOutputName),
        datumText(state, kDatumDocumentName)};
    head.flags = static_cast<WORD>((byEscape ? journal::kHeaderOpenedByPassThrough : 0) |
                                   (hidesPlayer(p) ? journal::kHeaderHidePlayer : 0));
    for (int i = 0; i < journal::kHeaderStringCount; ++i) head.stringBytes[i] = strings[i].bytes;
    head.devmodeBytes = static_cast<WORD>(devmodeBytes);

    // The journal's copy carries the PlaybackMarker; the live DEVMODE keeps its fields.
    const std::span<BYTE> devmode(p.pDevmode, devmodeBytes);
    journal::MarkedFields before;
    journal::setPlaybackMarker(devmode, &before);
    jfBeginRecord(&p, journal::kRecordDocumentHeader);
    appendFixed(&p, head);
    for (const HeaderText& s : strings) jfAppend(&p, s.text, s.bytes);
    jfAppend(&p, devmode.data(), devmodeBytes);
    journal::restoreMarkedFields(devmode, before);
    appendEscapes(p, state);
    freeEarlyEscapes(state);
    return state.stickyError;
}

}  // namespace jf
