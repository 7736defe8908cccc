/*
 * Interprets a TemplateItem list against one settings buffer and sends the resulting text and
 * actions to a TemplateHost. tplRun starts a Run, whose loop walks the items and keeps calling
 * items on a fixed return stack, so conditions, called lists, sub-programs and injection fallbacks
 * need no C++ recursion. Loop bodies and spool record sub-lists get a nested Run with a stack of
 * its own, limited by depth. All runs share the same settings bytes, which is how a loop body sees
 * its counter. A result other than Ended stops the run and passes out through the enclosing ones.
 */
#include "templates/template_run.h"

#include <settings/field_layout.h>
#include "templates/pjl_text.h"
#include "templates/settings_reader.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace pscore {
namespace {

// Spool record sub-lists count as well. The outermost run has depth 0, so 16 runs may nest inside
// it and the next one gives ReturnOverrun.
constexpr int kMaxSeparateRuns = 16;  // nested loop bodies

LONG readLong(std::span<const BYTE> bytes, DWORD offset) {
    LONG v = 0;
    // Comparing the offset first keeps the unsigned subtraction from wrapping. A field outside the
    // buffer reads as 0, and memcpy allows an unaligned offset.
    if (offset <= bytes.size() && bytes.size() - offset >= 4) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

bool settingIs(const TemplateSettings& s, DWORD offset, LONG value) {
    return readLong({s.buffer, s.size}, offset) == value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

class Run {
public:
    // The DSC and EPS switches are read once here. Changing those settings during a run does not
    // affect it, but a nested Run reads them afresh.
    Run(TemplateHost& host, const TemplateSettings& settings, int depth)
        : host_(host), settings_(settings), depth_(depth),
          dsc_(tplDscSwitch(settings)), eps_(tplEpsOrMacro(settings)) {}

    TemplateRunResult run(const TemplateItem* pc);

private:
    using Result = std::optional<TemplateRunResult>;  // set: the run stops

    std::span<BYTE> region(DWORD kind);
    BYTE* locate(const Locator& at, DWORD width);
    std::span<const char> text(const Locator& at);
    std::span<const WCHAR> wideText(const Locator& at);

    // Stores the calling item itself; TplReturn adds 1 to resume after it. Callers must turn false
    // into ReturnOverrun.
    bool push(const TemplateItem* item) {
        if (count_ == kTemplateReturnDepth) return false;
        stack_[count_++] = item;
        return true;
    }
    bool write(std::string_view s) { return host_.write(s.data(), static_cast<DWORD>(s.size())); }
    // An empty Result means go on with the next item, so a host call that answers false ends the
    // run as WriteFailed.
    Result ok(bool done) { return done ? Result{} : Result{TemplateRunResult::WriteFailed}; }

    Result selectEmit(const SelectEmitOperand& op);
    Result emitValue(DWORD type, const ValueOperand& op);
    Result spoolRecord(const SpoolRecordOperand& op);
    Result loop(const LoopOperand& op);

    TemplateHost& host_;
    TemplateSettings settings_;
    int depth_;
    bool dsc_;
    bool eps_;
    const TemplateItem* stack_[kTemplateReturnDepth]{};
    int count_ = 0;
};

std::span<BYTE> Run::region(DWORD kind) {
    return kind == kLocPdev ? host_.pdevBytes() : tplSettingsRegion(settings_, kind);
}

// Needs width whole bytes inside the region: with 10 bytes and width 4, offset 6 is the last that
// works and 7 gives null.
BYTE* Run::locate(const Locator& at, DWORD width) {
    std::span<BYTE> r = region(at.kind);
    if (at.offset < 0 || static_cast<DWORD>(at.offset) > r.size() || r.size() - at.offset < width) return nullptr;
    return r.data() + at.offset;
}

// Unlike locate(), this clips instead of failing: offset 90 and size 32 in a region of 100 bytes
// give 10 bytes, and an offset outside gives an empty span. The result may lack a NUL.
std::span<const char> Run::text(const Locator& at) {
    if (at.kind == kLocRunText) return host_.runText(at.offset);
    std::span<BYTE> r = region(at.kind);
    if (at.offset < 0 || static_cast<DWORD>(at.offset) >= r.size()) return {};
    DWORD n = std::min<DWORD>(at.size, static_cast<DWORD>(r.size() - at.offset));
    return {reinterpret_cast<const char*>(r.data() + at.offset), n};
}

std::span<const WCHAR> Run::wideText(const Locator& at) {
    std::span<const char> bytes = text(at);
    // An odd last byte is dropped: 7 bytes hold 3 units.
    std::size_t units = bytes.size() / sizeof(WCHAR);
    std::size_t n = 0;
    for (; n < units; ++n) {
        WCHAR c;
        std::memcpy(&c, bytes.data() + n * sizeof(WCHAR), sizeof c);
        if (c == 0) break;
    }
    // The text stays in the settings buffer; WCHAR reads of it are aligned there.
    return {reinterpret_cast<const WCHAR*>(bytes.data()), n};
}

Run::Result Run::selectEmit(const SelectEmitOperand& op) {
    const BYTE* at = locate(op.at, 4);
    if (!at || !op.list) return TemplateRunResult::BadLocator;
    LONG v;
    std::memcpy(&v, at, 4);
    const EmitRecord* r = op.list;
    // A negative value goes to the end record, as does one past the list. That record is emitted
    // like the others, so any text in it would serve as the default.
    if (v < 0) {
        while (r->endMark != -1) ++r;
    } else {
        for (LONG i = 0; i < v && r->endMark != -1; ++i) ++r;
    }
    return ok(tplEmitRecord(host_, *r, dsc_, eps_));
}

Run::Result Run::emitValue(DWORD type, const ValueOperand& op) {
    DWORD flags = op.flags ? op.flags->flags : 0;
    if ((flags & kEmitNotInEps) && eps_) return {};
    if (type == TplEmitNumber) {
        const BYTE* at = locate(op.at, 4);
        if (!at) return TemplateRunResult::BadLocator;
        LONG v;
        std::memcpy(&v, at, 4);
        // Enough for the longest value, "-2147483648", which takes 11 characters and a NUL.
        char digits[16];
        int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(v));
        return ok(write({digits, static_cast<std::size_t>(n)}));
    }
    std::span<const char> s = text(op.at);
    // Comes before the empty check, so an empty setting still goes through pjlQuotedValue.
    if (flags & kEmitPjlValue) return ok(write(pjlQuotedValue(s)));
    // Text that fails this check or the next is left out and the run goes on; it is not an error.
    if ((flags & kEmitSpoolTimeLine) && !isSpoolTimeLine(s)) return {};
    if ((flags & kEmitPjlLine) && !isEmptyOrOnePjlLine(s)) return {};
    if (s.empty()) return {};
    // A field may fill its whole size without a NUL, so the search is bounded by the span.
    const void* nul = std::memchr(s.data(), 0, s.size());
    std::size_t n = nul ? static_cast<const char*>(nul) - s.data() : s.size();
    return ok(write({s.data(), n}));
}

Run::Result Run::spoolRecord(const SpoolRecordOperand& op) {
    std::span<const WCHAR> name;
    bool named = op.subtype == SpoolSetName || op.subtype == SpoolFileReplay || op.subtype == SpoolFileInsert;
    // A negative offset means no name; the test also keeps such an offset from reaching the host's
    // runText().
    if (named && op.at.offset >= 0) name = wideText(op.at);
    if ((op.subtype == SpoolFileReplay || op.subtype == SpoolFileInsert) && op.subList) {
        Run inner(host_, settings_, depth_ + 1);
        if (depth_ + 1 > kMaxSeparateRuns) return TemplateRunResult::ReturnOverrun;
        // The sub-list finishes before the host gets the record, so its output comes first. If it
        // fails, the host never sees the record.
        TemplateRunResult r = inner.run(op.subList);
        if (r != TemplateRunResult::Ended) return r;
    }
    return ok(host_.spoolRecord(settings_, op, name));
}

Run::Result Run::loop(const LoopOperand& op) {
    BYTE* at = locate(op.at, 4);
    if (!at) return TemplateRunResult::BadLocator;
    // With step 0 the counter would never pass the end.
    if (op.step == 0) return TemplateRunResult::BadLoop;
    if (depth_ + 1 > kMaxSeparateRuns) return TemplateRunResult::ReturnOverrun;
    LONG saved;
    std::memcpy(&saved, at, 4);
    // Both bounds are evaluated once, before the counter overwrites the setting, so the body
    // cannot move them. The 64-bit counter can step past the largest LONG: with end 2147483647 and
    // step 1 it reaches 2147483648 and stops.
    const LONGLONG start = host_.evalRule(op.start, settings_);
    const LONGLONG end = host_.evalRule(op.end, settings_);
    TemplateRunResult result = TemplateRunResult::Ended;
    // The end is included: 1 to 3 by 1 runs the body three times, while 3 to 1 by 1 does not run
    // it.
    for (LONGLONG v = start; op.step < 0 ? v >= end : v <= end; v += op.step) {
        LONG stored = static_cast<LONG>(v);
        std::memcpy(at, &stored, 4);
        Run body(host_, settings_, depth_ + 1);
        result = body.run(op.body);
        // TplEnd in the body also gives Ended, so it finishes only that pass, not the loop.
        if (result != TemplateRunResult::Ended) break;
    }
    // Restored after a failed body too, so the loop leaves the setting as it found it.
    std::memcpy(at, &saved, 4);
    if (result != TemplateRunResult::Ended) return result;
    return {};
}

TemplateRunResult Run::run(const TemplateItem* pc) {
    if (!pc) return TemplateRunResult::Ended;
    const TemplateItem* next = nullptr;
    // Cases that use continue go straight to next; those that use break pass through the stop
    // check below the switch.
    for (;; pc = next) {
        next = pc + 1;
        const void* operand = pc->operand;
        Result stop;
        switch (pc->type) {
        case TplReturn:
            // A return with nothing on the stack ends the list this run started with.
            if (count_ == 0) return TemplateRunResult::Ended;
            next = stack_[--count_] + 1;
            continue;
        case TplEnd:
            return TemplateRunResult::Ended;
        case TplIf: {
            const auto& op = *static_cast<const IfOperand*>(operand);
            const TemplateItem* chosen = host_.evalRule(op.rule, settings_) != 0 ? op.ifTrue : op.ifFalse;
            if (!chosen) continue;
            if (!push(pc)) return TemplateRunResult::ReturnOverrun;
            next = chosen;
            continue;
        }
        case TplFragment: {
            const auto& op = *static_cast<const FragmentOperand*>(operand);
            if ((op.flags & kFragmentNotInEps) && eps_) continue;
            stop = ok(host_.fragment(op.number, settings_));
            break;
        }
        case TplModuleCall:
            host_.moduleCall(settings_, *static_cast<const ModuleCallOperand*>(operand));
            continue;
        case TplEmit:
            stop = ok(tplEmitRecord(host_, *static_cast<const EmitRecord*>(operand), dsc_, eps_));
            break;
        case TplSelectEmit:
            stop = selectEmit(*static_cast<const SelectEmitOperand*>(operand));
            break;
        case TplEmitNumber:
        case TplEmitString:
            stop = emitValue(pc->type, *static_cast<const ValueOperand*>(operand));
            break;
        case TplModelAction: {
            const auto& op = *static_cast<const ModelActionOperand*>(operand);
            host_.modelAction(settings_, op.code, op.flag);
            continue;
        }
        case TplCallProgram: {
            const auto& op = *static_cast<const CallProgramOperand*>(operand);
            // A number above 5 or a null sub-program is skipped without an error.
            const TemplateItem* sub = op.number <= 5 ? host_.subProgram(op.number) : nullptr;
            if (!sub) continue;
            if (!push(pc)) return TemplateRunResult::ReturnOverrun;
            next = sub;
            continue;
        }
        case TplSpoolRecord:
            stop = spoolRecord(*static_cast<const SpoolRecordOperand*>(operand));
            break;
        case TplLoop:
            stop = loop(*static_cast<const LoopOperand*>(operand));
            break;
        case TplCallList: {
            const auto* list = static_cast<const TemplateItem*>(operand);
            if (!list) continue;
            if (!push(pc)) return TemplateRunResult::ReturnOverrun;
            next = list;
            continue;
        }
        case TplModeFlag:
            // Here the operand is the number itself, not a pointer to a record.
            host_.modeFlag(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(operand)));
            continue;
        case TplInjection: {
            const auto& op = *static_cast<const InjectionOperand*>(operand);
            if (host_.injection(op.id) || !op.fallback) continue;
            if (!push(pc)) return TemplateRunResult::ReturnOverrun;
            next = op.fallback;
            continue;
        }
        default:
            // Unknown item types are skipped.
            continue;
        }
        if (stop) return *stop;
    }
}

}  // namespace

// Copies text outside angle brackets and turns each pair of hex digits inside them into a byte:
// "A<0D0A>B" gives A, CR, LF, B.
std::string tplExpandHex(const char* text, DWORD length) {
    std::string out;
    if (!text) return out;
    std::size_t n = length ? length : std::strlen(text);
    bool inRun = false;
    int high = -1;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (!inRun) {
            if (c == '<') inRun = true;
            else out.push_back(c);
        } else if (c == '>') {
            inRun = false;
            // Drops a digit left without a partner: "<0D0>" gives only the byte 0D.
            high = -1;
        } else if (high < 0) {
            high = hexDigit(c);
        } else {
            out.push_back(static_cast<char>(high << 4 | hexDigit(c)));
            high = -1;
        }
    }
    return out;
}

bool tplEmitRecord(TemplateHost& host, const EmitRecord& record, bool dsc, bool epsOrMacro) {
    if ((record.flags & kEmitNotInEps) && epsOrMacro) return true;
    // A resource id takes precedence over text, and the guard flags have no effect on it or on hex
    // text.
    if (record.resourceId != 0) return host.sendProcset(record.resourceId);
    if (!record.text) return true;
    if ((record.flags & 0xff) == kEmitHex) {
        std::string bytes = tplExpandHex(record.text, record.length);
        return host.write(bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    // Returns before the guards, so an empty text does not leave an empty guarded section.
    if (record.length == 0) return true;
    bool ok = true;
    // The two guard flags are tested separately, so one record can open a section that a later one
    // closes.
    if (dsc && (record.flags & kEmitGuardOpen)) ok = host.write(kDscGuardOpen, sizeof kDscGuardOpen - 1);
    ok = ok && host.write(record.text, record.length);
    if (dsc && (record.flags & kEmitGuardClose)) {
        std::string_view close = tplDscGuardClose(epsOrMacro);
        ok = ok && host.write(close.data(), static_cast<DWORD>(close.size()));
    }
    return ok;
}

// Any nonzero value switches DSC on; a buffer too short to hold the field counts as off.
bool tplDscSwitch(const TemplateSettings& settings) {
    return !settingIs(settings, ds::devmodeField("fDSC").offset, 0);
}

bool tplEpsOrMacro(const TemplateSettings& settings) {
    // Only the exact value 1 counts in either field.
    return settingIs(settings, ds::devmodeField("iOutputDestination").offset, 1) ||
           settingIs(settings, ds::devmodeField("iMacroMode").offset, 1);
}

TemplateRunResult tplRun(TemplateHost& host, const TemplateItem* program, const TemplateSettings& settings) {
    Run run(host, settings, 0);
    return run.run(program);
}

}  // namespace pscore
