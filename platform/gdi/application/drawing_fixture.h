// What the drawing tests share: a printer DC inside a page whose driver
// hooks the path calls, golden logs of the driver's lines.
#pragma once

#include "printer_fixture.h"

#include "win/errors.h"
#include "win/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace dxgdi_test {

constexpr FLONG kPathHooks = HOOK_BITBLT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_PAINT;

// A printer DC inside a page, its driver hooking the path calls.
class DrawingTest : public PageTest {
protected:
    DrawingTest() : PageTest(kPathHooks) {}
};

// Golden logs live beside the tests; DXGDI_UPDATE_GOLDEN=1 rewrites them.
inline void expectGolden(const std::string& name, const Log& log) {
    std::string path = std::string(DXGDI_GOLDEN_DIR) + "/" + name + ".log";
    std::string text;
    for (const std::string& line : log) text += line + "\n";
    if (std::getenv("DXGDI_UPDATE_GOLDEN")) {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << "golden " << path;
}

// Only the path of the line, the part of a log line before the clip.
inline std::string pathPart(const std::string& line) { return line.substr(0, line.find(" clip=")); }

inline int countOf(const Log& log, const std::string& prefix) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace dxgdi_test
