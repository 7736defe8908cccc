// Writes the tests' font database of Ghostscript's resident fonts into the
// file its argument names. Tests outside the generator run it rather than
// building the database's records themselves: the record layout is the
// generator's own.
#include "fonts/fonts_test_support.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const pscore::testing::ByteVector bytes = pscore::testing::residentFontsDatabase().bytes;
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
