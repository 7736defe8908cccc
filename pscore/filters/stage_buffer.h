// The base every stage of the output encoding stack derives from, and the
// output block most stages collect their encoded bytes in.
#pragma once

#include <cstring>
#include <new>

#include "filters/filter_stage.h"
#include <finishing/private_heap.h>

namespace pscore {

// The base of every stage: a stage is built over the stage below it (its
// next stage, null under the device sink), takes writes, passes flushes
// down, and at close writes what it still holds and its end-of-data mark.
// installStage writes the stage record's construct and close scaffolding
// once for every kind.
class Stage {
public:
    explicit Stage(FilterStage* next) noexcept : next_(next) {}
    virtual ~Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // False when the stage's set-up failed; a stage that can fail hides this.
    bool ready() const noexcept { return true; }

    virtual BOOL write(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept = 0;
    // Pushes buffered data down and flushes the stage below.
    virtual BOOL flush(PdlPdev* pdev) noexcept { return flushNext(pdev); }
    // What the close writes before the stage is freed.
    virtual BOOL finish(PdlPdev*) noexcept { return TRUE; }

protected:
    BOOL writeNext(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
        return next_ && next_->write ? next_->write(pdev, next_, bytes, count) : FALSE;
    }
    BOOL flushNext(PdlPdev* pdev) noexcept {
        if (!next_ || !next_->flush) return next_ != nullptr;
        return next_->flush(pdev, next_);
    }

private:
    friend struct StageBuffer;
    FilterStage* next_;
};

// The output block most stages collect their encoded bytes in before they
// hand them to the stage below.
struct StageBuffer {
    static constexpr DWORD kSize = 4096;
    DWORD used = 0;
    BYTE data[kSize];

    BOOL drain(PdlPdev* pdev, Stage& stage) {
        if (used == 0) return TRUE;
        BOOL ok = stage.writeNext(pdev, data, used);
        used = 0;
        return ok;
    }
    // Room for n more bytes, draining first when they do not fit.
    BOOL reserve(PdlPdev* pdev, Stage& stage, DWORD n) { return used + n <= kSize ? TRUE : drain(pdev, stage); }
    void put(BYTE b) { data[used++] = b; }
    void put(const void* bytes, DWORD n) {
        std::memcpy(data + used, bytes, n);
        used += n;
    }
};

namespace stage_record {

inline Stage& stageOf(FilterStage* record) { return *static_cast<Stage*>(record->state); }

inline BOOL write(PdlPdev* pdev, FilterStage* record, const BYTE* bytes, DWORD count) noexcept {
    return stageOf(record).write(pdev, bytes, count);
}
inline BOOL flush(PdlPdev* pdev, FilterStage* record) noexcept { return stageOf(record).flush(pdev); }
inline BOOL close(PdlPdev* pdev, FilterStage* record) noexcept {
    Stage* stage = &stageOf(record);
    const BOOL ok = stage->finish(pdev);
    stage->~Stage();
    jfHeapFree(stage);
    record->state = nullptr;
    return ok;
}

}  // namespace stage_record

// Builds a stage of type S over the record's next stage, in the private
// heap, and binds the record's operations to it. S's constructor takes the
// next stage and then args; a stage whose set-up can fail answers it from
// ready(). False, with nothing left allocated, when either fails.
template <class S, class... Args>
BOOL installStage(FilterStage* record, Args&&... args) noexcept {
    void* memory = jfHeapAlloc(sizeof(S));
    if (!memory) return FALSE;
    S* stage = new (memory) S(record->next, static_cast<Args&&>(args)...);
    if (!stage->ready()) {
        stage->~S();
        jfHeapFree(memory);
        return FALSE;
    }
    record->state = static_cast<Stage*>(stage);
    record->write = stage_record::write;
    record->flush = stage_record::flush;
    record->close = stage_record::close;
    return TRUE;
}

}  // namespace pscore
