// What the player's journal fuzz targets share: a machine root of the
// process, made once, and a context over the fuzz input written there as a
// journal file, on the call log's GDI with its text rows.
#pragma once

#include "reader/player_context.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace player_fuzz {

// Writes the bytes as the temporary file name and answers a context over
// it, made the process's player; not yet opened.
struct FuzzJournal {
    FuzzJournal(const char* name, const uint8_t* data, size_t size);
    ~FuzzJournal();  // shuts the player down
    FuzzJournal(const FuzzJournal&) = delete;
    FuzzJournal& operator=(const FuzzJournal&) = delete;

    player::PlayerContext ctx;
    std::string path;
};

}  // namespace player_fuzz
