// DXCHILD.EXE: writes the command line it was given (UTF-8) and its host
// arguments, one a line, to C:\WINDOWS\TEMP\dxchild.txt, and exits with the
// code of an argument "/exit:N".
#include "dx/paths.h"
#include "dx/text.h"
#include "win/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
    auto out = dx::hostPath(u"C:\\WINDOWS\\TEMP\\dxchild.txt");
    if (!out) return 100;
    std::ofstream file(*out, std::ios::binary);
    file << dx::utf16ToUtf8(dx::wideView(GetCommandLineW())) << "\n";
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        file << argv[i] << "\n";
        if (std::strncmp(argv[i], "/exit:", 6) == 0) code = std::atoi(argv[i] + 6);
    }
    return file ? code : 101;
}
