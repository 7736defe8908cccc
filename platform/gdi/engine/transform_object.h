// A transform as the engine hands it to a driver: XFORMOBJ over a matrix.
#pragma once

#include "live_objects.h"
#include "win/winddi.h"

namespace dx::gdi {

inline constexpr DWORD kTransformTag = 0x4d524658;  // "XFRM"

struct TransformObject {
    explicit TransformObject(const XFORML& m) : matrix(m) {}
    XFORMOBJ xo{};
    DWORD tag = kTransformTag;
    LiveRegistration registration{&xo, kTransformTag};
    XFORML matrix;
};

TransformObject* transformFromObject(XFORMOBJ* pxo);

}  // namespace dx::gdi
