// Bitmaps, translations and Ghostscript renders for the image tests.
#pragma once

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gstate/gstate_test_support.h"
#include "images/image_writer.h"
#include "procsets/procset_resource.h"
#include <dxtest/engine_objects.h>
#include <settings/setting_codes.h>

namespace pscore::testing {

// A bitmap of its own bits, exactly stride x height bytes, so that a read
// past its last row is a read past the allocation.
struct TestBitmap {
    std::unique_ptr<BYTE[]> bits;
    SURFOBJ so{};
    LONG bitsPerPixel = 0;

    TestBitmap(ULONG format, LONG bpp, LONG width, LONG height, bool topDown = true, LONG stride = 0)
        : bitsPerPixel(bpp) {
        const LONG scan = stride ? stride : ((width * bpp + 31) / 32) * 4;
        const size_t size = static_cast<size_t>(scan) * height;
        bits.reset(new BYTE[size]());
        so.sizlBitmap = SIZEL{width, height};
        so.cjBits = static_cast<ULONG>(size);
        so.pvBits = bits.get();
        so.iBitmapFormat = format;
        so.iType = STYPE_BITMAP;
        so.fjBitmap = topDown ? BMF_TOPDOWN : 0;
        so.lDelta = topDown ? scan : -scan;
        so.pvScan0 = topDown ? bits.get() : bits.get() + static_cast<size_t>(scan) * (height - 1);
    }
    BYTE* row(LONG y) { return static_cast<BYTE*>(so.pvScan0) + static_cast<LONGLONG>(so.lDelta) * y; }
    // Stores a pixel value of the bitmap's depth (16 and 32 bits little-endian).
    void set(LONG x, LONG y, ULONG v) {
        BYTE* r = row(y);
        switch (bitsPerPixel) {
            case 1: r[x / 8] = static_cast<BYTE>((r[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
            case 4: r[x / 2] = static_cast<BYTE>(x % 2 ? (r[x / 2] & 0xF0) | (v & 15) : (r[x / 2] & 0x0F) | (v << 4)); break;
            default:
                for (LONG k = 0; k < bitsPerPixel / 8; ++k) r[x * (bitsPerPixel / 8) + k] = static_cast<BYTE>(v >> (8 * k));
        }
    }
};

// An engine translation from a source palette to the printer's RGB colours.
struct TestXlate {
    HPALETTE source = nullptr, target = nullptr;
    std::unique_ptr<dxtest::EngineTranslation> t;
    TestXlate(ULONG mode, std::vector<ULONG> colours, FLONG red = 0, FLONG green = 0, FLONG blue = 0) {
        source = EngCreatePalette(mode, static_cast<ULONG>(colours.size()), colours.empty() ? nullptr : colours.data(),
                                  red, green, blue);
        target = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
        t = std::make_unique<dxtest::EngineTranslation>(source, target);
    }
    ~TestXlate() {
        t.reset();
        EngDeletePalette(source);
        EngDeletePalette(target);
    }
    XLATEOBJ* xo() { return t->xo(); }
};

// A PdlPdev whose utility and image procsets count as sent: the tests give
// Ghostscript the procset texts themselves.
struct ImagePdev : GstatePdev {
    explicit ImagePdev(bool colour = true) {
        colourPage(colour);
        gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern;
    }
    void storeCode(DWORD code, LONG value) { host.view().write32(code, value); }
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The packed text of a procset source, as the printer receives it.
inline std::string procsetText(const char* name) {
    auto packed = packProcset(readText(std::string(PROCSET_DIR) + "/ps/" + name + ".ps"));
    return packed ? std::string(packed->begin() + 2, packed->end() - 1) : std::string();
}

// The prolog of a job: main, utility, image and pattern procsets, the colour
// spaces of a colour or grey page, and a page in device pixels (y down) at
// one pixel a point.
inline std::string imageProlog(bool colour, LONG width, LONG height) {
    return "%!PS-Adobe-3.0\n" + procsetText("zel_ps_97") + "end\n%%EndResource\n" + procsetText("zel_winnt_utils") +
           procsetText("zel_winnt_bw_images") + "ZEL_PS_97 begin\nuserdict begin\n" + (colour ? "1" : "0") +
           " select_cspace\n<</PageSize [" + std::to_string(width) + " " + std::to_string(height) +
           "]>> setpagedevice\n0 " + std::to_string(height) + " translate 1 -1 scale\n";
}

// An RGB raster from Ghostscript.
struct Raster {
    LONG width = 0, height = 0;
    std::vector<BYTE> rgb;
    std::array<BYTE, 3> at(LONG x, LONG y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Renders a job onto width x height pixels at dpi, its page `page` (from 1;
// 0 for the first); nothing when Ghostscript is not installed or fails.
inline std::optional<Raster> render(const std::string& job, LONG width, LONG height, std::string* log = nullptr,
                                    int dpi = 72, int page = 0) {
    const std::string base = ::testing::TempDir() + "images_" + std::to_string(getpid()) + "_" +
                             std::to_string(reinterpret_cast<uintptr_t>(&job));
    std::ofstream(base + ".ps", std::ios::binary) << job;
    const std::string pages =
        page > 0 ? " -dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page) : "";
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r" + std::to_string(dpi) + pages +
                                " -sDEVICE=ppmraw -g" + std::to_string(width) + "x" + std::to_string(height) +
                                " -sOutputFile='" + base + ".ppm' '" + base + ".ps' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 512> chunk;
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    const int status = pclose(pipe);
    if (log) *log = out;
    std::string ppm = readText(base + ".ppm");
    if (!std::getenv("KEEP_IMAGE_JOBS")) std::remove((base + ".ps").c_str());
    std::remove((base + ".ppm").c_str());
    if (status != 0 || ppm.size() < 15) return std::nullopt;
    // The header's four fields, with the comment lines Ghostscript adds.
    size_t at = 0;
    long fields[4] = {};
    for (int f = 0; f < 4; ++f) {
        while (at < ppm.size() && (std::isspace(static_cast<unsigned char>(ppm[at])) || ppm[at] == '#')) {
            if (ppm[at] == '#') at = ppm.find('\n', at);
            if (at == std::string::npos) return std::nullopt;
            ++at;
        }
        if (f == 0) {
            if (ppm.compare(at, 2, "P6") != 0) return std::nullopt;
            at += 2;
            continue;
        }
        fields[f] = std::strtol(ppm.c_str() + at, nullptr, 10);
        while (at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at]))) ++at;
    }
    Raster r;
    r.width = fields[1];
    r.height = fields[2];
    r.rgb.assign(ppm.begin() + static_cast<long>(at) + 1, ppm.end());
    if (r.rgb.size() < static_cast<size_t>(r.width) * r.height * 3) return std::nullopt;
    return r;
}

inline bool ghostscriptInstalled() { return std::system("gs --version > /dev/null 2>&1") == 0; }

}  // namespace pscore::testing
