/*
 * Keeps at most one information context open for the document's device and answers the placement's
 * questions from it. Creating a context closes the previous one, and the destructor closes the
 * last. Without a context the questions yield 0. DEVMODEs come from the reader given at
 * construction, and an empty reader yields no bytes.
 */
#include "imposition/gdi_info_context.h"

#include <win/devmode.h>

#include <climits>
#include <cstring>
#include <utility>

namespace player {

GdiInfoContext::GdiInfoContext(const PlayerGdi& gdi, std::u16string deviceName, DevmodeReader reader)
    : gdi_(gdi), deviceName_(std::move(deviceName)), reader_(std::move(reader)) {}

GdiInfoContext::~GdiInfoContext() { deleteInfoContext(); }

bool GdiInfoContext::createInfoContext(std::span<const BYTE> devmode) {
    deleteInfoContext();
    if (devmode.size() < sizeof(DEVMODEW)) return false;
    // The size is rounded up to whole 8-byte words: 220 bytes take 28 words, and the 4 bytes left
    // over stay zero.
    devmode_.assign((devmode.size() + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
    std::memcpy(devmode_.data(), devmode.data(), devmode.size());
    dc_ = gdi_.createIC(u"winspool", deviceName_.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode_.data()));
    return dc_ != nullptr;
}

void GdiInfoContext::deleteInfoContext() {
    if (dc_ != nullptr) gdi_.deleteDC(dc_);
    // Cleared so that a second call, such as the destructor's, deletes nothing twice.
    dc_ = nullptr;
}

int GdiInfoContext::deviceCaps(int index) { return dc_ != nullptr ? gdi_.getDeviceCaps(dc_, index) : 0; }

int GdiInfoContext::escape(int code, std::span<const BYTE> in, std::span<BYTE> out) {
    // GDI takes the lengths as int, so larger buffers are refused before the casts.
    if (dc_ == nullptr || in.size() > INT_MAX || out.size() > INT_MAX) return 0;
    return gdi_.extEscape(dc_, code, static_cast<int>(in.size()), reinterpret_cast<LPCSTR>(in.data()),
                     static_cast<int>(out.size()), reinterpret_cast<LPSTR>(out.data()));
}

journal::Bytes GdiInfoContext::readDevmode(DWORD offset, WORD length) { return reader_ ? reader_(offset, length) : journal::Bytes{}; }

}  // namespace player
