// The test fixtures of dxtest/engine_objects.h over the engine's own records.
#include <dxtest/engine_objects.h>

#include "engine/brush_object.h"
#include "engine/clip_region.h"
#include "engine/engine_objects.h"
#include "engine/path_object.h"
#include "engine/transform_object.h"
#include "engine/translation.h"

namespace dxtest {

// Wraps the engine's path, transform, clip, translation and brush records in fixtures, so that a
// test can pass driver code the interface object inside a real record. Each of these owns its
// record through an Object, and the pointer it gives out lasts only as long as the fixture. Their
// contents are fixed at construction, except for a path, which grows with add(). A device handle
// and a lookup of a surface's hooks complete the set.
struct EnginePath::Object {
    dx::gdi::PathObject path;
};

EnginePath::EnginePath() : object_(std::make_unique<Object>()) {}
EnginePath::~EnginePath() = default;

// Appends one record and leaves earlier ones alone, so the path keeps the order of the calls; the
// flags are stored as given.
void EnginePath::add(FLONG flags, std::vector<POINTFIX> points) {
    object_->path.records.push_back({flags, std::move(points)});
}

PATHOBJ* EnginePath::po() { return &object_->path.po; }

struct EngineTransform::Object {
    explicit Object(const XFORML& matrix) : transform(matrix) {}
    dx::gdi::TransformObject transform;
};

EngineTransform::EngineTransform(const XFORML& matrix) : object_(std::make_unique<Object>(matrix)) {}
EngineTransform::~EngineTransform() = default;

XFORMOBJ* EngineTransform::xo() { return &object_->transform.xo; }

struct EngineClip::Object {
    // One constructor serves both kinds of clip: the type of shape, a page rectangle or a list of
    // rectangles, picks the ClipRegion constructor.
    template <class Shape>
    explicit Object(Shape shape) : clip(std::move(shape)) {}
    dx::gdi::ClipRegion clip;
};

EngineClip::EngineClip(const RECTL& page) : object_(std::make_unique<Object>(page)) {}
EngineClip::EngineClip(std::vector<RECTL> rectangles) : object_(std::make_unique<Object>(std::move(rectangles))) {}
EngineClip::~EngineClip() = default;

CLIPOBJ* EngineClip::co() { return &object_->clip.co; }

struct EngineTranslation::Object {
    std::unique_ptr<dx::gdi::Translation> translation;
};

EngineTranslation::EngineTranslation(HPALETTE source, HPALETTE target)
    : object_(std::make_unique<Object>(Object{dx::gdi::translationCreate(source, target)})) {}
EngineTranslation::~EngineTranslation() = default;

XLATEOBJ* EngineTranslation::xo() { return &object_->translation->xo; }

struct EngineBrush::Object {
    dx::gdi::BrushObject brush;
};

EngineBrush::EngineBrush(std::function<BOOL(BRUSHOBJ*)> realize) : object_(std::make_unique<Object>()) {
    // In a BRUSHOBJ this value means the brush is not a solid colour, so driver code has to ask
    // for its realization.
    object_->brush.bo.iSolidColor = 0xffffffffu;
    // The lambda owns the test's callback. An empty callback answers false, and any nonzero BOOL
    // counts as success.
    object_->brush.realize = [realize = std::move(realize)](dx::gdi::BrushObject& self) {
        return realize && realize(&self.bo) != FALSE;
    };
}
EngineBrush::~EngineBrush() = default;

BRUSHOBJ* EngineBrush::bo() { return &object_->brush.bo; }

EngineDevice::EngineDevice() : hdev_(dx::gdi::deviceCreate()) {}
EngineDevice::~EngineDevice() { dx::gdi::deviceDelete(hdev_); }

// Answers 0 for a handle without a surface as well as for a surface without hooks, so 0 alone does
// not tell them apart.
FLONG surfaceHooks(HSURF hsurf) {
    auto surface = dx::gdi::surfaceGet(hsurf);
    return surface ? surface->hooks : 0;
}

}  // namespace dxtest
