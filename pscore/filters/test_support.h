// Fixtures of the filter and output tests: a PdlPdev of the tests' own with a
// capturing sink, and Ghostscript as an independent reader.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "filters/filter_stage.h"
#include "filters/test_decoders.h"
#include <finishing/private_heap.h>

namespace pscore::testing {

// A zeroed PdlPdev whose stack ends in a callback sink that collects every byte.
struct CapturePdev {
    PdlPdev pdev{};
    Bytes captured;

    CapturePdev() {
        jfHeapInit();
        const FilterCallback sink{[](void* user, PdlPdev*, const BYTE* b, DWORD n) noexcept {
                                      auto* self = static_cast<CapturePdev*>(user);
                                      self->captured.insert(self->captured.end(), b, b + n);
                                  },
                                  this};
        pdlPushFilter(&pdev, kFilterCallbackSink, &sink);
    }
    ~CapturePdev() {
        pdlPopAllFilters(&pdev);
        jfHeapTerm();
    }
    CapturePdev(const CapturePdev&) = delete;
    CapturePdev& operator=(const CapturePdev&) = delete;

    bool write(const Bytes& data) { return pdlTopWrite(&pdev, data.data(), static_cast<DWORD>(data.size())) != 0; }
    // Writes in pieces of the given size, to cross the stages' buffer edges.
    bool writeInPieces(const Bytes& data, size_t piece) {
        for (size_t at = 0; at < data.size(); at += piece) {
            DWORD n = static_cast<DWORD>(data.size() - at < piece ? data.size() - at : piece);
            if (!pdlTopWrite(&pdev, data.data() + at, n)) return false;
        }
        return true;
    }
};

inline bool haveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// Runs a PostScript program through Ghostscript; answers what it printed.
inline std::string runGhostscript(const Bytes& program) {
    char path[] = "/tmp/dorvax-ps-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "<no temp file>";
    size_t done = 0;
    while (done < program.size()) {
        ssize_t n = ::write(fd, program.data() + done, program.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    std::string command = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage ") + path + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    std::remove(path);
    return out;
}

// A program that reads the data after it through the named decode filters
// (e.g. "/ASCII85Decode filter /LZWDecode filter") and prints adlerDigest.
inline Bytes digestProgram(const std::string& filters, const Bytes& encoded) {
    std::string head =
        "/digest { /f exch def /buf 4096 string def /n 0 def /a 1 def /b 0 def\n"
        "{ f buf readstring exch dup length n add /n exch def\n"
        "  { a add 65521 mod /a exch def b a add 65521 mod /b exch def } forall\n"
        "  not { exit } if } loop\n"
        "(DIGEST: ) print n =only ( ) print a =only ( ) print b =only (\\n) print flush\n"
        "f closefile } bind def\n"
        "currentfile " + filters + " digest\n";
    Bytes program = bytesOf(head);
    program.insert(program.end(), encoded.begin(), encoded.end());
    Bytes tail = bytesOf("\n%%EOF\n");
    program.insert(program.end(), tail.begin(), tail.end());
    return program;
}

inline std::string digestLine(const std::string& gsOutput) {
    size_t at = gsOutput.find("DIGEST: ");
    if (at == std::string::npos) return "<no digest> " + gsOutput.substr(0, 400);
    size_t end = gsOutput.find('\n', at);
    return gsOutput.substr(at + 8, end - at - 8);
}

}  // namespace pscore::testing
