// The printer memory sizes a model offers, in bytes, by iPrinterMemory: one
// table for every model. The generator's model record carries it and the
// device capabilities answer from it.
#pragma once

#include <win/types.h>

namespace ds {

struct PrinterMemoryTable {
    const LONG* bytes;
    DWORD count;
};

extern const PrinterMemoryTable kPrinterMemory;

}  // namespace ds
