// The engine's own records behind the objects a driver is handed. Each
// begins with the public record, so the driver's pointer leads back to it;
// a pointer the engine did not make is refused before it is read.
#pragma once

#include "dx/handles.h"
#include "win/winddi.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace dx::gdi {

struct GraphicsDriver;

// How far a cosmetic line's style moves on per pixel: x / den style steps
// along a line nearer the horizontal, y / den along one nearer the
// vertical, as a device's GDIINFO gives them. The default is a 96-dpi
// screen's: three pixels a step.
struct StyleSteps {
    LONG x = 1, y = 1, den = 3;
};
// The steps of a GDIINFO, or the default when it gives none that work.
StyleSteps styleStepsOf(const GDIINFO& info);

// An engine device: what GDI hands a driver as HDEV, one per PDEV, with the
// driver whose DrvCopyBits the engine's banded services call.
struct EngineDevice {
    DHPDEV dhpdev = nullptr;
    std::shared_ptr<GraphicsDriver> driver;
    StyleSteps style;
    // Whatever colour it is sent, the device prints a grey: its GDIINFO
    // names two colours, black and white, or it takes a colour DEVMODE and
    // says so by halftoning to four bits (a grey model asked for colour).
    bool printsGrey = false;
};

// Registers and looks up the engine devices that are alive.
HDEV deviceCreate();
EngineDevice* deviceGet(HDEV hdev);
void deviceSetPdev(HDEV hdev, DHPDEV dhpdev, const GDIINFO& info);
void deviceDelete(HDEV hdev);

inline constexpr DWORD kSurfaceTag = 0x46525553;  // "SURF"

class Surface final : public KernelObject {
public:
    Surface() : KernelObject(HandleKind::GdiObject) {}
    SURFOBJ so{};
    DWORD tag = kSurfaceTag;
    FLONG hooks = 0;
    std::vector<BYTE> bits;  // engine bitmaps that own their memory
    std::atomic<int> locks{0};
    StyleSteps style;  // its device's, or the DC's it is selected into
};

// The surface behind a handle, or null.
std::shared_ptr<Surface> surfaceGet(HSURF hsurf);
// The surface a locked SURFOBJ belongs to, or null.
Surface* surfaceFromObject(SURFOBJ* pso);

inline constexpr DWORD kPaletteTag = 0x4c415050;  // "PPAL"

class Palette final : public KernelObject {
public:
    Palette() : KernelObject(HandleKind::GdiObject) {}
    DWORD tag = kPaletteTag;
    ULONG mode = 0;
    std::vector<ULONG> colors;  // PAL_INDEXED entries as 0x00BBGGRR
    FLONG red = 0, green = 0, blue = 0;
};
std::shared_ptr<Palette> paletteGet(HPALETTE hpal);

// Bytes a scan line of a bitmap format holds, rounded to 4 bytes; 0 for an
// unknown or compressed format.
ULONG scanBytes(ULONG format, LONG width);

}  // namespace dx::gdi
