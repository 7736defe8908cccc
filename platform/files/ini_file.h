// Reading and replacing an INI file. A file name without a path lives in
// the Windows directory. The file stays in the encoding it has: UTF-16LE
// when it starts with that byte-order mark, UTF-8 with its mark, else ANSI
// (1252), which new files get. A change writes a new file and renames it
// over the old one, under a lock shared by every process of the machine.
#pragma once

#include "ini_document.h"

#include "win/types.h"

#include <memory>
#include <optional>
#include <string>

namespace dx::files {

class IniFile {
public:
    // Opens the file for reading (lock held while the object lives when
    // forWriting). Nothing, last error set, for a bad path or an unreadable file.
    static std::unique_ptr<IniFile> open(const WCHAR* fileName, bool forWriting);
    ~IniFile();

    bool exists() const { return exists_; }
    IniDocument& document() { return document_; }
    // Writes the document back; the old file stays when any write fails.
    bool save();

private:
    enum class Encoding { Ansi, Utf16, Utf8 };
    IniFile() = default;
    bool load();

    std::string host_;
    int lockFd_ = -1;
    bool exists_ = false;
    Encoding encoding_ = Encoding::Ansi;
    IniDocument document_;
};

}  // namespace dx::files
