// procset_pack IN.ps OUT.bin: packs PostScript source as a type-259 resource file.
#include "procsets/procset_resource.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: procset_pack IN.ps OUT.bin\n");
        return 2;
    }
    // Binary mode passes the line ends on untouched; packProcset decides which need a CR.
    std::ifstream in(argv[1], std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream buffer directly and leave the stream's flags alone, so what
    // shows here is a failed open, not the end of the file.
    if (!in.good() && !in.eof()) return 1;
    auto packed = pscore::packProcset(source);
    if (!packed) {
        std::fprintf(stderr, "%s: too long for a procset resource\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed->data()), static_cast<std::streamsize>(packed->size()));
    return out.good() ? 0 : 1;
}
