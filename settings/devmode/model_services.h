// What the DEVMODE code takes from outside the model data: the language
// library's strings and the user-defined papers, behind small interfaces so
// that both can be supplied (and tested) without the platform.
#pragma once

#include "buffer/defaults.h"
#include "buffer/host_object.h"

#include <string>

namespace ds {

// A user-defined paper: its DEVMODE id, name, portrait size in model units
// and the id of the model paper it is based on.
struct UserPaper {
    DWORD id;
    std::u16string name;  // empty: the name cannot be had
    LONG width;
    LONG height;
    DWORD basePaperId;
};

struct UserPaperSource {
    // The papers of this HostObject's printer model, in order.
    DWORD (*count)(const HostObject& host) noexcept;
    BOOL (*get)(const HostObject& host, DWORD index, UserPaper& paper);
};

// None until the user-paper reader is bound.
const UserPaperSource* userPaperSource() noexcept;
void setUserPaperSource(const UserPaperSource* source) noexcept;
DWORD userPaperCount(const HostObject& host) noexcept;
bool userPaper(const HostObject& host, DWORD index, UserPaper& paper);

// The language library's strings (LoadStringW by default).
void setStringServices(const DefaultsServices* services) noexcept;
// String `id` of the HostObject's language library, cut to max - 1 units.
std::u16string loadModelString(const HostObject& host, DWORD id, INT max);

}  // namespace ds
