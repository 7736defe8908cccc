// Engine objects as the graphics engine hands them to a driver, for tests of
// driver code that receives them without a DC to draw through: paths of
// given records (a malformed one too), transforms, clip regions, and an
// engine device to complete a PDEV with. Linked through dxgditesting, which
// the graphics engine builds beside itself.
#pragma once

#include <win/winddi.h>

#include <functional>
#include <memory>
#include <vector>

namespace dxtest {

// A PATHOBJ over records of points, each with its PD_* flags, enumerated in
// the order added. Records are taken as they are, unchecked.
class EnginePath {
public:
    EnginePath();
    ~EnginePath();
    EnginePath(const EnginePath&) = delete;
    EnginePath& operator=(const EnginePath&) = delete;

    void add(FLONG flags, std::vector<POINTFIX> points);
    PATHOBJ* po();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// An XFORMOBJ over a world-to-device matrix.
class EngineTransform {
public:
    explicit EngineTransform(const XFORML& matrix);
    ~EngineTransform();
    EngineTransform(const EngineTransform&) = delete;
    EngineTransform& operator=(const EngineTransform&) = delete;

    XFORMOBJ* xo();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// A CLIPOBJ: only the page itself (a trivial clip), or the union of
// rectangles (one gives a rectangle clip, more a complex one).
class EngineClip {
public:
    explicit EngineClip(const RECTL& page);
    explicit EngineClip(std::vector<RECTL> rectangles);
    ~EngineClip();
    EngineClip(const EngineClip&) = delete;
    EngineClip& operator=(const EngineClip&) = delete;

    CLIPOBJ* co();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// An XLATEOBJ from one engine palette to another, as the engine hands a
// driver for a blit (null palettes give the trivial translation).
class EngineTranslation {
public:
    EngineTranslation(HPALETTE source, HPALETTE target);
    ~EngineTranslation();
    EngineTranslation(const EngineTranslation&) = delete;
    EngineTranslation& operator=(const EngineTranslation&) = delete;

    XLATEOBJ* xo();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// A BRUSHOBJ of a hatch or pattern brush: no solid colour, realised on the
// first BRUSHOBJ_pvGetRbrush by realize (which calls the driver's
// DrvRealizeBrush), as GDI does.
class EngineBrush {
public:
    explicit EngineBrush(std::function<BOOL(BRUSHOBJ*)> realize);
    ~EngineBrush();
    EngineBrush(const EngineBrush&) = delete;
    EngineBrush& operator=(const EngineBrush&) = delete;

    BRUSHOBJ* bo();

private:
    struct Object;
    std::unique_ptr<Object> object_;
};

// An engine device, as GDI makes one for each PDEV before DrvCompletePDEV.
class EngineDevice {
public:
    EngineDevice();
    ~EngineDevice();
    EngineDevice(const EngineDevice&) = delete;
    EngineDevice& operator=(const EngineDevice&) = delete;

    HDEV hdev() const { return hdev_; }

private:
    HDEV hdev_;
};

// The drawing calls a driver hooked on a surface (EngAssociateSurface's
// flHooks), 0 for a surface that does not exist.
FLONG surfaceHooks(HSURF hsurf);

}  // namespace dxtest
