// Spool record streams built by tests, and services that record what the
// record reader hands the printer.
#pragma once

#include "spool_session.h"

#include <pscore/spool_record.h>

#include <string>
#include <string_view>
#include <vector>

namespace outhooks::testing {

using Bytes = std::vector<BYTE>;

inline void appendU32(Bytes& b, DWORD v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

inline void appendText(Bytes& b, std::u16string_view text, bool terminate = true) {
    for (char16_t c : text) {
        b.push_back(static_cast<BYTE>(c));
        b.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminate) b.insert(b.end(), {0, 0});
}

inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// One record: its header (length = the payload's size unless given) and payload.
inline Bytes record(DWORD type, const Bytes& payload = {}) {
    Bytes b;
    appendU32(b, type);
    appendU32(b, static_cast<DWORD>(payload.size()));
    appendU32(b, pscore::kSpoolTag);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline Bytes header(DWORD type, DWORD argument) {
    Bytes b;
    appendU32(b, type);
    appendU32(b, argument);
    appendU32(b, pscore::kSpoolTag);
    return b;
}

inline Bytes data(std::string_view s) { return record(pscore::kSpoolData, bytesOf(s)); }

inline Bytes nameRecord(DWORD type, std::u16string_view name) {
    Bytes payload;
    appendText(payload, name);
    return record(type, payload);
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace outhooks::testing
