// The imposition's printer through GDI: information contexts made with
// CreateICW on the document's device, asked with GetDeviceCaps and ExtEscape,
// all through the player's GDI table.
#pragma once

#include "imposition/gdi_table.h"
#include "imposition/side_order.h"

#include <win/gdi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace player {

class GdiInfoContext : public InfoContextHost {
public:
    // DEVMODEs are read from the journal by reader.
    using DevmodeReader = std::function<journal::Bytes(DWORD offset, WORD length)>;
    GdiInfoContext(const PlayerGdi& gdi, std::u16string deviceName, DevmodeReader reader);
    ~GdiInfoContext() override;
    GdiInfoContext(const GdiInfoContext&) = delete;
    GdiInfoContext& operator=(const GdiInfoContext&) = delete;

    bool createInfoContext(std::span<const BYTE> devmode) override;
    bool hasInfoContext() const override { return dc_ != nullptr; }
    void deleteInfoContext() override;
    int deviceCaps(int index) override;
    int escape(int code, std::span<const BYTE> in, std::span<BYTE> out) override;
    journal::Bytes readDevmode(DWORD offset, WORD length) override;

    HDC handle() const { return dc_; }

private:
    const PlayerGdi& gdi_;
    std::u16string deviceName_;
    DevmodeReader reader_;
    std::vector<std::uint64_t> devmode_;  // aligned for the DEVMODEW the context is made with
    HDC dc_ = nullptr;
};

}  // namespace player
