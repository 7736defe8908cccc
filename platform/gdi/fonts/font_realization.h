// A realised font: a logical font's face chosen and sized for one DC's
// transform and device, with the FONTOBJ the driver is handed, its unhinted
// metrics, advances and glyphs (bitmaps and outlines, cached).
#pragma once

#include "engine/coordinate_rules.h"
#include "engine/live_objects.h"
#include "engine/path_object.h"
#include "engine/transform_object.h"
#include "font_match.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dx::gdi {

struct GraphicsDriver;

inline constexpr DWORD kFontTag = 0x544e4f46;  // "FONT"

// The largest glyph bitmap the engine makes.
inline constexpr size_t kMaxGlyphBits = 16u << 20;
// The largest |lfHeight| a logical font may ask for.
inline constexpr LONG kMaxFontHeight = 1 << 24;

// What a realisation depends on besides the logical font.
struct RealizationKey {
    Matrix toDevice;  // linear part only
    int graphicsMode = GM_COMPATIBLE;
    bool pageFlipsY = false;
    SIZE logPixels{96, 96};
    DHPDEV dhpdev = nullptr;  // a printer's PDEV; null elsewhere
    bool operator==(const RealizationKey& o) const {
        return toDevice == o.toDevice && graphicsMode == o.graphicsMode && pageFlipsY == o.pageFlipsY &&
               logPixels.cx == o.logPixels.cx && logPixels.cy == o.logPixels.cy && dhpdev == o.dhpdev;
    }
};

// The driver of a printer DC's device fonts.
struct DeviceFontDriver {
    const GraphicsDriver* driver = nullptr;
    DHPDEV dhpdev = nullptr;
};

// One glyph as the engine keeps it for a realisation.
struct CachedGlyph {
    GLYPHDATA data{};
    GLYPHDEF def{};
    std::vector<BYTE> bits;            // a GLYPHBITS record
    std::unique_ptr<PathObject> path;  // 28.4 device points from the origin
};

class FontRealization {
public:
    FontRealization(const LOGFONTW& lf, const FontChoice& choice, const RealizationKey& key, DeviceFontDriver device);
    FontRealization(const FontRealization&) = delete;
    FontRealization& operator=(const FontRealization&) = delete;
    ~FontRealization();

    // False when the transform is singular or the size out of range.
    bool valid() const { return valid_; }

    FONTOBJ fo{};
    DWORD tag = kFontTag;
    LiveRegistration registration{&fo, kFontTag};

    LOGFONTW logical{};
    FontChoice choice;
    RealizationKey key;
    DeviceFontDriver device;

    const FontFace& face() const { return *choice.face; }
    bool bold() const { return choice.simulations & FO_SIM_BOLD; }
    bool italic() const { return choice.simulations & FO_SIM_ITALIC; }

    // Logical units of one em, vertically and along the baseline.
    double emHeight = 0, emWidth = 0;
    // Font units (y down) to device pixels, without and with the simulated slant.
    Matrix glyphToDevice, outlineToDevice;
    // Logical units along the baseline (x) and down from it (y) to device pixels.
    Matrix baselineToDevice;
    // Degrees of the baseline, counterclockwise.
    double escapement = 0;
    // Font units the bold simulation widens each glyph and its advance by.
    double boldStrength = 0;

    TEXTMETRICW metrics{};  // logical units

    // The glyph of a character (0 when the face lacks it).
    HGLYPH glyphOf(WCHAR c) const;
    // A glyph's advance in font units, the bold widening included; device
    // fonts ask their driver (answered in logical units scaled back).
    double advanceUnits(HGLYPH g);
    // Logical units along the baseline.
    double advanceLogical(HGLYPH g) { return advanceUnits(g) * emWidth / face().metrics.unitsPerEm; }

    // The glyph with its bitmap or outline made; null when it cannot be
    // (a bitmap too large, a glyph the face cannot load).
    CachedGlyph* glyph(HGLYPH g, ULONG mode);
    // The glyph as made before in that mode (by glyph or deviceGlyph), or
    // null: nothing is made. With the lock held.
    CachedGlyph* cachedGlyph(HGLYPH g, ULONG mode);
    // How many glyphs have been made in that mode. With the lock held.
    size_t glyphsMade(ULONG mode) const { return mode == FO_GLYPHBITS ? bitsCache_.size() : pathCache_.size(); }
    // Forgets the glyphs made so far; they are made again when asked for.
    // With the lock held, never while a driver reads them.
    void dropGlyphs();

    // FONTOBJ_pifi: the face's IFIMETRICS with its strings and FONTSIM.
    IFIMETRICS* ifiMetrics();
    // FONTOBJ_pfdg: the face's characters and their glyphs.
    FD_GLYPHSET* glyphSet();
    // A device font's glyph bitmap (FO_GLYPHBITS) or outline (FO_PATHOBJ)
    // from its driver; null when the driver gives none. With the lock held.
    CachedGlyph* deviceGlyph(HGLYPH g, ULONG mode);
    XFORMOBJ* transformObject() { return &xform_.xo; }
    // What the driver's GLYPHPOS definitions hold (DrvGetGlyphMode, asked
    // once); FO_GLYPHBITS without the function.
    ULONG glyphMode();

    // The glyph caches and the GLYPHDATA of FONTOBJ_cGetGlyphs; a driver asked
    // for a device glyph may call the font services back.
    std::recursive_mutex lock;
    GLYPHDATA lastData{};
    std::unique_ptr<PathObject> lastPath;

private:
    void computeMetrics();
    // A device font's maxima as its driver states them (QFD_MAXEXTENTS), in
    // device pixels, sx and sy of them a logical unit: they take the place
    // of the metrics record's in the FONTOBJ and the text metrics.
    void askDeviceExtents(double sx, double sy);
    bool makeBits(HGLYPH g, CachedGlyph& out);
    bool makePath(HGLYPH g, CachedGlyph& out);
    void fillData(HGLYPH g, CachedGlyph& out);

    // DrvDestroyFont for a device's realisation, then the driver dropped;
    // with the driver fonts' lock held.
    void releaseDriver();
    friend void fontsReleasePdev(DHPDEV dhpdev);

    // Cleared when the PDEV ends, by the thread that ends it.
    std::atomic<bool> valid_ = false;
    std::optional<ULONG> glyphMode_;
    TransformObject xform_{XFORML{}};
    std::vector<BYTE> ifi_;
    std::vector<BYTE> glyphSet_;
    std::mutex advanceLock_;
    std::map<HGLYPH, double> deviceAdvances_;
    std::map<HGLYPH, std::unique_ptr<CachedGlyph>> bitsCache_;
    std::map<HGLYPH, std::unique_ptr<CachedGlyph>> pathCache_;
};

FontRealization* realizationFromObject(FONTOBJ* pfo);

// Before a PDEV is disabled: its driver's fonts are destroyed and the
// realisations made for it are detached from it (no longer valid, never
// matched again), though logical fonts may keep them alive for longer.
void fontsReleasePdev(DHPDEV dhpdev);

// A glyph's outline in font units (y up), the bold widening applied: each
// figure a move, then lines, quadratic and cubic curves. False when the
// face cannot load it.
struct OutlineSink {
    virtual ~OutlineSink() = default;
    virtual void move(double x, double y) = 0;
    virtual void line(double x, double y) = 0;
    virtual void conic(double cx, double cy, double x, double y) = 0;
    virtual void cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
    virtual void close() = 0;
};
bool glyphOutline(const FontFace& face, HGLYPH g, double boldStrength, OutlineSink& sink);

}  // namespace dx::gdi
