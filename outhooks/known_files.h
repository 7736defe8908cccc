// The files a spool record may name. A record names files by path: files to
// create for a capture, to copy into the job or to measure. Only the paths
// the printer's overlay store lists may be used, so no document can make the
// output hooks read or overwrite a file of its choosing.
#pragma once

#include <win/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace outhooks {

class KnownFiles {
public:
    void add(std::u16string_view path);
    // A path a capture may create (the printer's pending creation, checked
    // below its overlay directory); it is known as well.
    void addCreatable(std::u16string_view path);

    // The path, made absolute and canonical, is one of the known ones, lies
    // inside the machine root and is no link.
    bool knows(std::u16string_view path) const;
    // knows(), and the path is one a capture may create.
    bool mayCreate(std::u16string_view path) const;

    bool empty() const { return paths_.empty(); }

private:
    std::vector<std::u16string> paths_;      // canonical
    std::vector<std::u16string> creatable_;  // canonical
};

// The paths of the overlay list as the printer stores it ("MacroData"),
// read by the settings core's checked walk.
std::vector<std::u16string> overlayPaths(const BYTE* data, DWORD size);

}  // namespace outhooks
