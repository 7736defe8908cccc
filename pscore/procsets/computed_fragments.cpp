#include "procsets/computed_fragments.h"

#include "templates/settings_reader.h"
#include "templates/template_dsl.h"
#include "templates/template_run.h"

#include <cstdio>
#include <cstring>

namespace pscore {
namespace {

// A colour level as the transfer procedures take it: the stored value moved
// up by 50, in 32-bit two's complement so that a stored value near the limit
// wraps as the interpreter's integers would instead of overflowing.
LONG transferLevel(LONG stored) { return static_cast<LONG>(static_cast<DWORD>(stored) + 50u); }

using tpl::at;

std::string format(const char* fmt, auto... args) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
}

LONG points(LONG x) { return static_cast<LONG>((static_cast<LONGLONG>(x) + 128) / 256); }

class Writer {
public:
    Writer(const TemplateSettings& s, FragmentState& st, FragmentOutput& out) : s_(s), st_(st), out_(out) {}

    LONG get(const Locator& a) const { return tplReadSetting(s_, a); }
    bool dsc() const { return get(at("fDSC")) != 0; }
    bool perPage() const { return get(at("fPerPage")) != 0 || get(at("fDSC")) >= 2; }
    bool w(std::string_view t) { return out_.write(t); }
    bool guarded(auto&& body) {
        bool ok = !dsc() || w(kDscGuardOpen);
        ok = ok && body();
        return ok && (!dsc() || w(tplDscGuardClose(st_.epsOutput)));
    }

    bool creator() { return w("%%Creator: ZEL PS NT") && w("\r\n"); }
    bool boundingBox();
    bool includeProcset() {
        if (get(at("fSendHeader"))) return true;
        return w(st_.epsOutput ? "%%IncludeResource: procset ZEL_EPS_97\n" : "%%IncludeResource: procset ZEL_PS_97\n");
    }
    bool procsetBegin() {
        bool ok = w(st_.epsOutput ? "ZEL_EPS_97 begin\n" : "ZEL_PS_97 begin\n") && w("userdict begin\n");
        return ok && (!get(at("fErrHandler")) || w("/ErrHandler where {pop ErrHandler} if\n"));
    }
    bool screen();
    bool greyAndTransfers();
    bool endOfSetup();
    bool sheetBreaks();
    // The page is counted before its programs run.
    bool pageOrdinal() { return w(format("%d %d", st_.pagesEmitted, st_.pagesEmitted)); }
    // The page's DSC comment and its save, once a page: the first of the
    // page setup and the page start writes them, so the page's section
    // begins before its save and its setup.
    bool pageHead() {
        bool ok = endOfSetup();
        if (!ok || st_.pageHeadWritten) return ok;
        st_.pageHeadWritten = true;
        ok = w("%%Page:") && pageOrdinal() && w("\n");
        if (ok && perPage() && !st_.pageDeviceQueryArmed) ok = w("/PageSV save def\n");
        return ok;
    }
    bool pageCount() { return w(format("%d\n", st_.pagesEmitted)); }
    bool pageEject() { return w(" fPP{}{grestore}ifelse\n") && (st_.sheetPosition != 0 || w(" showpage\n")); }

private:
    const TemplateSettings& s_;
    FragmentState& st_;
    FragmentOutput& out_;
};

// The imageable area in the page's default coordinates: from the bottom
// left corner of the sheet as it is fed, in portrait. A landscape page is
// the portrait sheet turned as the landscape setup turns it: a quarter turn
// anticlockwise, or clockwise with fRotatedLandscape.
bool Writer::boundingBox() {
    const LONG left = st_.imageable[0], top = st_.imageable[1], width = st_.imageable[2], height = st_.imageable[3];
    const LONG pageWidth = st_.page[0], pageHeight = st_.page[1];
    LONG box[4];
    if (get(at("iOrientation")) == 0) {
        box[0] = left, box[1] = pageHeight - top - height, box[2] = left + width, box[3] = pageHeight - top;
    } else if (get(at("fRotatedLandscape")) == 0) {
        box[0] = top, box[1] = left, box[2] = top + height, box[3] = left + width;
    } else {
        box[0] = pageHeight - top - height, box[1] = pageWidth - left - width, box[2] = pageHeight - top,
        box[3] = pageWidth - left;
    }
    return w(format("%d %d %d %d", points(box[0]), points(box[1]), points(box[2]), points(box[3])));
}

bool Writer::screen() {
    if (st_.epsOutput || st_.epsPrintingPlain || get(at("fDSC")) == 2) return true;
    LONG f = get(at("iScreenFrequency"));
    LONG a = get(at("iScreenAngle"));
    LONG spot = get(at("iSpotFunction"));
    if (f == 10 * st_.defaultScreenFrequency && a == 10 * st_.defaultScreenAngle && spot == 0) return true;
    // The screen call names the spot function, so it goes out only after it.
    bool spotSent = false;
    bool ok = true;
    if (spot >= 0 && spot <= 13) ok = guarded([&] { return spotSent = out_.sendProcset(static_cast<WORD>(spot + 50)), true; });
    if (ok && spotSent) ok = guarded([&] { return w(format("%d 10 div %d 10 div _ZelSpot setscreen\n", f, a)); });
    const LONG values[] = {f, a, f, a};
    if (ok && spotSent) ok = guarded([&] { return out_.formatProcset(9, values) || true; });
    return ok;
}

bool Writer::greyAndTransfers() {
    bool ok = w(format("/r2G %d def /g2G %d def /b2G %d def\n", st_.greyWeights[0], st_.greyWeights[1], st_.greyWeights[2]));
    if (!ok || tplEpsOrMacro(s_) || st_.colourAtDriver) return ok;
    LONG contrast = transferLevel(get(at("iContrast")));
    LONG bright = transferLevel(get(at("iBright")));
    WORD colour = 0;
    {
        std::span<BYTE> dm = tplSettingsRegion(s_, kLocDevmode);
        constexpr DWORD off = ds::devmodeField("dmColor").offset;
        if (dm.size() >= off + 2) std::memcpy(&colour, dm.data() + off, 2);
    }
    if (colour == 1)
        return w(format("[{%d cont %d lvsh} /exec load currenttransfer /exec load] cvx settransfer\n", contrast, bright));
    const struct { Locator level; const char* drop; } kComponents[] = {
        {at("iRedLevel"), "pop pop pop"}, {at("iGreenLevel"), "4 -1 roll pop pop pop"}, {at("iBlueLevel"), "4 -2 roll pop pop pop"}};
    for (const auto& c : kComponents)
        ok = ok && w(format("[{%d lvsh %d cont %d lvsh} /exec load currentcolortransfer %s /exec load] cvx\n",
                            transferLevel(get(c.level)), contrast, bright, c.drop));
    ok = ok && w(format("[{%d cont %d lvsh} /exec load currentcolortransfer 4 1 roll pop pop pop /exec load] cvx\n", contrast, bright));
    return ok && w("setcolortransfer\n");
}

bool Writer::endOfSetup() {
    if (st_.endOfSetupWritten) return true;
    bool ok = !perPage() || w("/fPP true def\n");
    st_.endOfSetupWritten = true;
    out_.injection(17);
    return ok && w("%%EndSetup\n");
}

bool Writer::sheetBreaks() {
    bool ok = true;
    if (st_.resetInDocument && st_.sheetBreakPending) {
        if (st_.sheetPosition != 0) ok = w("showpage\r\n");
        if (ok && st_.duplexBreakPending && st_.sheetsCompleted != (st_.lastDuplexParity & 1)) {
            ok = w("showpage\r\n");
            st_.lastDuplexParity = st_.sheetsCompleted;
        }
    }
    return ok && endOfSetup();
}

}  // namespace

FragmentResult writeFragment(DWORD n, const TemplateSettings& settings, FragmentState& state, FragmentOutput& out) {
    Writer w(settings, state, out);
    bool ok;
    switch (n) {
    case 0: ok = w.creator(); break;
    case 1: ok = w.boundingBox(); break;
    case 2: ok = w.includeProcset(); break;
    case 3: ok = w.procsetBegin(); break;
    case 4: ok = w.screen(); break;
    case 5: ok = w.greyAndTransfers(); break;
    case 6: ok = w.sheetBreaks(); break;
    case 7: ok = w.pageOrdinal(); break;
    case 9: case 18: ok = true; break;
    case 12: ok = w.pageHead(); break;
    case 13: ok = w.pageCount(); break;
    case 19: ok = w.pageEject(); break;
    default: return FragmentResult::NotHere;
    }
    return ok ? FragmentResult::Written : FragmentResult::Failed;
}

}  // namespace pscore
