// Tests' user paper records: the stored 188-byte layout built from fields.
#pragma once

#include "settings/bytes.h"
#include "settings/user_paper_record.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ds::test {

struct StoredPaper {
    std::u16string name;
    StoredPaperBlock portrait, landscape;
    DWORD basePaper;
    BYTE envelope = 0;  // byte 184
    BYTE unit = 0;      // byte 185
};

inline std::vector<BYTE> recordBytes(const StoredPaper& p) {
    std::vector<BYTE> r(kUserPaperRecordSize);
    std::memcpy(r.data(), p.name.data(), std::min<std::size_t>(p.name.size(), kUserPaperNameUnits) * 2);
    std::memcpy(r.data() + upm_layout::kPortrait, &p.portrait, upm_layout::kBlockSize);
    std::memcpy(r.data() + upm_layout::kLandscape, &p.landscape, upm_layout::kBlockSize);
    storeAt<DWORD>(r.data(), upm_layout::kPaperId, 0xdead);
    storeAt<DWORD>(r.data(), upm_layout::kBasePaper, p.basePaper);
    r[upm_layout::kQueryByte1] = p.envelope;
    r[upm_layout::kQueryByte2] = p.unit;
    return r;
}

inline std::vector<BYTE> recordsBytes(const std::vector<StoredPaper>& papers) {
    std::vector<BYTE> all;
    for (const StoredPaper& p : papers) {
        const std::vector<BYTE> r = recordBytes(p);
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

// Paper n: portrait 2400 + n by 3000 with margins 50, 60, 70, 80.
inline StoredPaper numberedPaper(int n, DWORD base = 0) {
    return {u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + n)), {2400 + n, 3000, 50, 60, 70, 80},
            {3000, 2400 + n, 60, 50, 80, 70}, base};
}

}  // namespace ds::test
