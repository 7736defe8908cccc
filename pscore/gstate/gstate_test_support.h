// A PdlPdev for the graphics-state tests: the output core over a plain
// stream, the settings of model 0, grey tables and a graphics and font state.
#pragma once

#include <cstring>
#include <string>

#include "access/colour_tables.h"
#include "access/settings_by_id.h"
#include "fonts/font_state.h"
#include "gstate/graphics_state.h"
#include "output/output_test_support.h"
#include <settings/field_layout.h>
#include <settingstest/test_host.h>

namespace pscore::testing {

struct GstatePdev {
    OutputPdev out{false};
    ds::test::TestHost host{0};
    PdlPdev& pdev = out.pdev;

    GstatePdev() {
        pdev.prefix.pHostObject = &host.host();
        pdev.prefix.pDevmode = host.defaults();
        pdev.prefix.iSettingsSize = host.host().iSettingsSize;
        pdev.iResolution = 600;
        fillGreyTables(greyWeights(liveSettings(&pdev)), pdev.greyTables);
        create();
    }
    ~GstatePdev() {
        pdlGraphicsStateFree(&pdev);
        pdlFontStateFree(&pdev);
    }
    void create() {
        pdlGraphicsStateCreate(&pdev);
        pdlFontStateCreate(&pdev);
    }
    void store(INT id, LONG value) { host.view().write32(dsGetSettingCode(id), value); }
    // dmColor DMCOLOR_COLOR and a colour model, or a grey page.
    void colourPage(bool colour) {
        SHORT dmColor = colour ? 2 : 1;
        std::memcpy(pdev.prefix.pDevmode + ds::devmodeField("dmColor").offset, &dmColor, sizeof dmColor);
        store(1120, colour ? 1 : 0);
    }
    PdlGraphicsState& gs() { return *pdev.pGraphicsState; }

    // The text written since the last call.
    std::string text() {
        EXPECT_TRUE(out.flushAll());
        std::string all = textOf(out.printed());
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }

private:
    size_t seen_ = 0;
};

}  // namespace pscore::testing
