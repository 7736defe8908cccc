// The SettingsNameTable (ModelRecord field 16): the printer settings (type
// code | 0x8000), the private DEVMODE settings from iOrientation to
// fStartDocPost (type code only), then iPrinterIndex; 355 rows, ended by
// {1000, 0, null}. Offsets are inside each setting's own block. Nothing reads
// it at run time; it is the model description's self-description.
#pragma once

#include "settings/field_layout.h"

namespace ds {

struct SettingsNameRow {
    DWORD type;
    DWORD offset;
    const char* name;
};

inline constexpr DWORD kSettingsNameEnd = 1000;
inline constexpr DWORD kPrinterSettingFlag = 0x8000;

namespace name_table_detail {

inline constexpr std::size_t kPrinterFirstRow = kDevmodeRowCount + 1;
inline constexpr std::size_t kPrivateFirstRow = 44;  // iOrientation: behind the public fields and the header
inline constexpr std::size_t kPrivateRows = kDevmodeRowCount - kPrivateFirstRow;
inline constexpr std::size_t kRows = kPrinterRowCount + kPrivateRows + 1 + 1;

// Offsets of the FieldLayoutTable rows of one section, laid out in order
// (one pass, so the table stays cheap to evaluate at compile time).
template <std::size_t Rows>
constexpr std::array<DWORD, Rows> sectionOffsets(std::size_t first) {
    std::array<DWORD, Rows> out{};
    DWORD at = 0;
    for (std::size_t i = 0; i < Rows; ++i) {
        const FieldLayoutRow& r = kFieldLayoutTable[first + i];
        at = layout_detail::alignUp(at, typeAlignment(r.type()));
        out[i] = at;
        at += r.size();
    }
    return out;
}

consteval std::array<SettingsNameRow, kRows> build() {
    std::array<SettingsNameRow, kRows> out{};
    std::size_t n = 0;
    const auto printer = sectionOffsets<kPrinterRowCount>(kPrinterFirstRow);
    for (std::size_t i = 0; i < kPrinterRowCount; ++i) {
        const FieldLayoutRow& r = kFieldLayoutTable[kPrinterFirstRow + i];
        out[n++] = {static_cast<DWORD>(r.type()) | kPrinterSettingFlag, printer[i], r.name};
    }
    const auto devmode = sectionOffsets<kDevmodeRowCount>(0);
    for (std::size_t i = kPrivateFirstRow; i < kDevmodeRowCount; ++i) {
        const FieldLayoutRow& r = kFieldLayoutTable[i];
        out[n++] = {static_cast<DWORD>(r.type()), devmode[i], r.name};
    }
    const PlacedField index = settingsField(SettingsBlock::Devmode, "iPrinterIndex");
    out[n++] = {static_cast<DWORD>(index.type), index.offset, kFieldLayoutTable[37].name};
    out[n++] = {kSettingsNameEnd, 0, nullptr};
    return out;
}

}  // namespace name_table_detail

inline constexpr std::array<SettingsNameRow, name_table_detail::kRows> kSettingsNameTable = name_table_detail::build();

static_assert(name_table_detail::kRows == 355 + 1);
static_assert(name_table_detail::kPrivateRows == 311);

}  // namespace ds
