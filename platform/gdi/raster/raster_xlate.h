// Source pixel values translated to the destination's, as an XLATEOBJ
// says: a table built once for sources of up to 8 bits, the identity for a
// trivial one, the palettes' colours otherwise.
#pragma once

#include "engine/engine_objects.h"
#include "engine/translation.h"

#include <vector>

namespace dx::gdi {

class PixelTranslator {
public:
    PixelTranslator(XLATEOBJ* xlate, int sourceBits);

    bool identity() const { return kind_ == Kind::Identity; }
    // The translation of every source value, for sources of up to 8 bits; else null.
    const std::vector<ULONG>* table() const { return kind_ == Kind::Table ? &table_ : nullptr; }
    ULONG operator()(ULONG pixel) const;
    void row(ULONG* pixels, size_t n) const;

    // The palettes of an engine-made translation, else null.
    const Palette* source() const { return translation_ ? translation_->source.get() : nullptr; }
    const Palette* target() const { return translation_ ? translation_->target.get() : nullptr; }

private:
    enum class Kind { Identity, Table, Each };
    Kind kind_ = Kind::Identity;
    XLATEOBJ* xlate_ = nullptr;
    Translation* translation_ = nullptr;
    std::vector<ULONG> table_;
    mutable ULONG lastIn_ = 0, lastOut_ = 0;
    mutable bool haveLast_ = false;
};

}  // namespace dx::gdi
