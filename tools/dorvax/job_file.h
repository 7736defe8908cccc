// The finished job's way from the machine's temp directory to the user's
// output file: through a new file renamed over the old one, so that the
// output is either the old file or the whole new job, never a part.
#pragma once

#include <filesystem>
#include <string>

namespace dorvax {

// Checks an output path before anything is printed: its directory must
// exist and the path must not name a directory. False with a one-line error.
bool checkOutputPath(const std::filesystem::path& output, std::string& error);

// Replaces `output` with the bytes of `job` as one step; on any failure the
// old output stays and nothing written is left behind.
bool deliverJobFile(const std::filesystem::path& job, const std::filesystem::path& output, std::string& error);

// A job file of this process in the machine's temp directory, removed on
// every way out: its destructor, and a terminating signal. Files that
// processes no longer running left there are removed when one is made.
class TemporaryJobFile {
public:
    TemporaryJobFile();
    ~TemporaryJobFile();
    TemporaryJobFile(const TemporaryJobFile&) = delete;
    TemporaryJobFile& operator=(const TemporaryJobFile&) = delete;

    const std::u16string& windowsPath() const { return windowsPath_; }
    const std::string& hostPath() const { return hostPath_; }

private:
    std::u16string windowsPath_;
    std::string hostPath_;
};

}  // namespace dorvax
