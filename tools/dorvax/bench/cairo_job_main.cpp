// bench_cairo_job: the print benchmark's cairo side as a whole process, a
// program that links cairo and FreeType alone (the benchmark program itself
// loads every library of the package at its start). It prints the pages of
// one document kind (--kind=K, kWhole for all) at --level=2 or 3 into
// --output=FILE, the colours turned grey with --weights=R,G,B and the text
// set in the faces of --faces=FILE|FILE|...; exit status 0 when printed.
#include "bench/cairo_document.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* argument(int argc, char** argv, const char* name) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace dorvax::bench;
    const char* level = argument(argc, argv, "level");
    const char* kind = argument(argc, argv, "kind");
    const char* weights = argument(argc, argv, "weights");
    const char* faces = argument(argc, argv, "faces");
    const char* output = argument(argc, argv, "output");
    if (!level || !kind || !weights || !faces || !output ||
        std::sscanf(weights, "%u,%u,%u", &g_weights.red, &g_weights.green, &g_weights.blue) != 3) {
        std::fprintf(stderr, "usage: bench_cairo_job --level=2|3 --kind=K --weights=R,G,B --faces=LIST --output=FILE\n");
        return 2;
    }
    greyPictures();
    if (!openFaceFiles(faces)) return 1;
    const cairo_ps_level_t ps = std::atoi(level) == 3 ? CAIRO_PS_LEVEL_3 : CAIRO_PS_LEVEL_2;
    return printWithCairo(documentPages(std::atoi(kind)), ps, output).bytes > 0 ? 0 : 1;
}
