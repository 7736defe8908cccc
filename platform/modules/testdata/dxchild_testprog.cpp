// DXCHILD.EXE: writes the command line it was given (UTF-8) and its host
// arguments, one a line, to C:\WINDOWS\TEMP\dxchild.txt, and exits with the
// code of an argument "/exit:N" (after a minute with "/linger"); its own module file name goes to
// C:\WINDOWS\TEMP\dxchild-name.txt.
#include "dx/paths.h"
#include "dx/text.h"
#include "win/modules.h"
#include "win/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <unistd.h>

int main(int argc, char** argv) {
    auto out = dx::hostPath(u"C:\\WINDOWS\\TEMP\\dxchild.txt");
    auto nameFile = dx::hostPath(u"C:\\WINDOWS\\TEMP\\dxchild-name.txt");
    if (!out || !nameFile) return 100;
    WCHAR self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::ofstream(*nameFile, std::ios::binary) << dx::utf16ToUtf8(std::u16string_view(self, length));
    std::ofstream file(*out, std::ios::binary);
    file << dx::utf16ToUtf8(dx::wideView(GetCommandLineW())) << "\n";
    int code = 0;
    bool linger = false;
    for (int i = 1; i < argc; ++i) {
        file << argv[i] << "\n";
        if (std::strncmp(argv[i], "/exit:", 6) == 0) code = std::atoi(argv[i] + 6);
        if (std::strcmp(argv[i], "/linger") == 0) linger = true;
    }
    file.flush();
    if (linger) sleep(60);
    return file ? code : 101;
}
