// Pixel translation for the raster engine.
#include "raster_xlate.h"

namespace dx::gdi {

PixelTranslator::PixelTranslator(XLATEOBJ* xlate, int sourceBits) : xlate_(xlate) {
    translation_ = translationFromObject(xlate);
    if (!xlate || (xlate->flXlate & XO_TRIVIAL)) return;
    if (sourceBits <= 8) {
        // Every value the source can hold, translated once.
        table_.resize(size_t{1} << sourceBits);
        for (ULONG i = 0; i < table_.size(); ++i) table_[i] = XLATEOBJ_iXlate(xlate, i);
        kind_ = Kind::Table;
        return;
    }
    kind_ = Kind::Each;
}

ULONG PixelTranslator::operator()(ULONG pixel) const {
    switch (kind_) {
        case Kind::Identity: return pixel;
        case Kind::Table: return pixel < table_.size() ? table_[pixel] : 0;
        case Kind::Each: break;
    }
    // Neighbouring pixels are often equal: the last answer is kept.
    if (!haveLast_ || pixel != lastIn_) {
        lastIn_ = pixel;
        lastOut_ = XLATEOBJ_iXlate(xlate_, pixel);
        haveLast_ = true;
    }
    return lastOut_;
}

void PixelTranslator::row(ULONG* pixels, size_t n) const {
    if (kind_ == Kind::Identity) return;
    if (kind_ == Kind::Table) {
        for (size_t i = 0; i < n; ++i) pixels[i] = pixels[i] < table_.size() ? table_[pixels[i]] : 0;
        return;
    }
    for (size_t i = 0; i < n; ++i) pixels[i] = (*this)(pixels[i]);
}

}  // namespace dx::gdi
