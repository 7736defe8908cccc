// One escape call as the handlers see it: the record, the escape, and its
// input and output as bounded views. Every read and write of the caller's
// buffers goes through these views, so no handler reaches past them.
#pragma once

#include "pdev/pdl_pdev.h"
#include <dx/byte_reader.h>
#include <journal/byte_io.h>
#include <pscore/private_escapes.h>
#include <win/errors.h>
#include <win/winddi.h>

#include <cstring>
#include <optional>
#include <span>

namespace pscore::escapes {

// The answer -1 of an escape.
inline constexpr ULONG kEscapeFailed = 0xFFFFFFFFu;

class EscapeInput {
public:
    EscapeInput(const void* data, ULONG size) : data_(static_cast<const BYTE*>(data)), size_(data ? size : 0) {}
    ULONG size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A value at offset, nothing when it does not lie inside the input.
    template <dx::ByteScalar T>
    std::optional<T> read(ULONG offset) const {
        dx::ByteReader at = dx::ByteReader(all()).at(offset);
        const T value = at.read<T>();
        if (!at.ok()) return std::nullopt;
        return value;
    }
    // count bytes at offset, nothing when they do not lie inside the input.
    std::optional<std::span<const BYTE>> bytes(ULONG offset, ULONG count) const {
        dx::ByteReader at = dx::ByteReader(all()).at(offset);
        const std::span<const BYTE> found = at.bytes(count);
        if (!at.ok()) return std::nullopt;
        return found;
    }
    std::span<const BYTE> all() const { return {data_, size_}; }
    // An escape's input layout at the start of the input, nothing when the
    // input is shorter; bytes after it are left alone.
    template <journal::FixedPart T>
    std::optional<T> payload() const {
        journal::ByteReader reader(all());
        T value{};
        journal::readFixed(reader, value);
        if (!reader.ok()) return std::nullopt;
        return value;
    }

private:
    const BYTE* data_;
    ULONG size_;
};

class EscapeOutput {
public:
    EscapeOutput(void* data, ULONG size) : data_(static_cast<BYTE*>(data)), size_(data ? size : 0) {}
    ULONG size() const { return size_; }
    bool given() const { return data_ != nullptr; }
    bool holds(ULONG count) const { return size_ >= count; }
    // Writes count bytes at the start; false (nothing written) when they do not fit.
    bool put(const void* bytes, ULONG count) {
        if (!holds(count)) return false;
        std::memcpy(data_, bytes, count);
        return true;
    }

private:
    BYTE* data_;
    ULONG size_;
};

struct EscapeCall {
    PdlPdev* pdev;
    SURFOBJ* surface;
    ULONG escape;
    EscapeInput in;
    EscapeOutput out;
};

// ERROR_INVALID_PARAMETER, then the escape's failure answer.
inline ULONG invalidEscape(ULONG answer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return answer;
}

// EPS output holds one page: once it is closed, an application's data for
// a later page is taken and not written, as that page's drawing is not. In
// the application's own PostScript job the flag only mutes the driver's
// drawing (a watermark), never the application's data.
inline bool applicationDataMuted(const PdlPdev* pdev) {
    return (pdev->flags & kJobPageOutputClosed) && !(pdev->flags & kJobAppPostScript);
}

// Whether the escape is offered: the table of QUERYESCSUPPORT without its
// two exceptions (17 answers the copy limit; PDLESC_SETPAGEORIGIN to
// PDLESC_COMMENT work but are not reported).
bool escapeSupported(PdlPdev* pdev, ULONG escape) noexcept;
// The answer of QUERYESCSUPPORT for escape.
ULONG queryEscapeSupport(PdlPdev* pdev, ULONG escape) noexcept;

// The handlers, one file each group.
ULONG passThrough(EscapeCall& call);           // 19, 37, 4115
ULONG specialPassThrough(EscapeCall& call);    // SPCLPASSTHROUGH2
ULONG postScriptInjection(EscapeCall& call);   // 4118
ULONG watermarkMode(EscapeCall& call);         // PDLESC_WATERMARKMODE
ULONG setPageOrigin(EscapeCall& call);         // PDLESC_SETPAGEORIGIN
ULONG setPageRectangle(EscapeCall& call);      // PDLESC_SETPAGERECT
ULONG setPageTransform(EscapeCall& call);      // PDLESC_SETPAGETRANSFORM
ULONG featureSetting(EscapeCall& call);        // 4121
ULONG getSettings(EscapeCall& call);           // PDLESC_GETSETTINGS
ULONG setSettings(EscapeCall& call);           // PDLESC_SETSETTINGS

// Writes application bytes in output mode 1, inside the BCP/TBCP quoting
// stage when the protocol needs one and no compression stage is open.
BOOL writeApplicationData(PdlPdev* pdev, std::span<const BYTE> data) noexcept;

}  // namespace pscore::escapes
