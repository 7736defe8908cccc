// The PlaybackMarker: every DEVMODE stored in a journal carries it, so the
// rendering host sends a played-back job straight to the generator.
// dmFields gains 0x00600000, dmDisplayFlags holds the bytes "ZEL " and
// dmDisplayFrequency the bytes "DSPL".
#pragma once

#include <win/types.h>

#include <span>

namespace journal {

// The three marked fields of a DEVMODE, as they were before marking.
struct MarkedFields {
    DWORD fields = 0;
    DWORD displayFlags = 0;
    DWORD displayFrequency = 0;
};

// Marks a DEVMODE of at least the public size; answers the fields it had,
// for restoreMarkedFields. False (and nothing changed) when it is shorter.
bool setPlaybackMarker(std::span<BYTE> devmode, MarkedFields* before = nullptr);
void restoreMarkedFields(std::span<BYTE> devmode, const MarkedFields& before);
// Whether a DEVMODE, whose dmSize + dmDriverExtra are at least the public
// size, carries the marks.
bool carriesPlaybackMarker(std::span<const BYTE> devmode);

}  // namespace journal
