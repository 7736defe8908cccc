/*
 * Tabulates memory sizes from 5 to 12 megabytes in bytes, paired with a count that sizeof derives
 * from the array.
 */
#include "settings/printer_memory.h"

namespace ds {
namespace {

constexpr LONG kMegabyte = 1024 * 1024;
constexpr LONG kSizes[] = {5 * kMegabyte, 6 * kMegabyte,  7 * kMegabyte,  8 * kMegabyte,
                           9 * kMegabyte, 10 * kMegabyte, 11 * kMegabyte, 12 * kMegabyte};

}  // namespace

const PrinterMemoryTable kPrinterMemory = {kSizes, static_cast<DWORD>(sizeof kSizes / sizeof kSizes[0])};

}  // namespace ds
