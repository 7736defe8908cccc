// Feeds arbitrary text (UTF-16, two bytes a unit) to the INI reader, reads
// every section and key back, changes one value and reads the result again.
#include "ini_document.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    auto document = dx::files::IniDocument::parse(text);
    for (const std::u16string& section : document.sectionNames()) {
        auto keys = document.keyNames(section);
        if (!keys) std::abort();  // a section listed is a section found
        for (const std::u16string& key : *keys) document.value(section, key);
        document.entries(section);
    }
    document.setValue(u"fuzz", u"key", u"value");
    auto again = dx::files::IniDocument::parse(document.text());
    if (again.value(u"fuzz", u"key") != std::u16string(u"value")) std::abort();  // a value set reads back
    return 0;
}
