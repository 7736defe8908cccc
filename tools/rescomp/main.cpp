// dxrescomp <script.rc> <out.cpp>: compiles a module's resource script into
// the C++ source of its resource table, and writes <out.cpp>.d beside it.
#include "emit.h"
#include "parser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Writes through a temporary file and a rename, so a failed run leaves no half output.
bool writeFile(const fs::path& path, const std::string& content) {
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out) return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dxrescomp <script.rc> <out.cpp>\n";
        return 2;
    }
    fs::path output = argv[2];
    try {
        rescomp::CompiledScript compiled = rescomp::compileScript(argv[1]);
        if (!writeFile(output, rescomp::resourceTableSource(compiled.resources))) {
            std::cerr << "dxrescomp: cannot write " << output.string() << "\n";
            return 1;
        }
        fs::path depfile = output;
        depfile += ".d";
        if (!writeFile(depfile, rescomp::depfileText(output.string(), compiled.inputs))) {
            std::cerr << "dxrescomp: cannot write " << depfile.string() << "\n";
            return 1;
        }
    } catch (const rescomp::ScriptError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "dxrescomp: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
