// TemplatePrograms: the item lists in the model description that produce the
// PJL and PostScript text of a job. Items and their operands are process-local
// C++ records, so operands are pointers of their natural size; value locators
// name a region and an offset inside it, never a raw address.
#pragma once

#include <win/types.h>

namespace pscore {

enum TemplateItemType : DWORD {
    TplReturn = 0,
    TplEnd = 1,
    TplIf = 2,
    TplFragment = 3,
    TplModuleCall = 4,
    TplEmit = 5,
    TplSelectEmit = 6,
    TplEmitNumber = 7,
    TplEmitString = 8,
    TplModelAction = 12,
    TplCallProgram = 13,
    TplSpoolRecord = 17,
    TplLoop = 18,
    TplCallList = 19,
    TplModeFlag = 20,
    TplInjection = 25,
};

struct TemplateItem {
    DWORD type;
    const void* operand;
};

enum EmitFlag : DWORD {
    kEmitHex = 0x1,          // low byte 1: "<0D><0A>" style escapes
    kEmitGuardOpen = 0x100,  // DSC guard before the text
    kEmitGuardClose = 0x200, // DSC guard after it
    kEmitNotInEps = 0x400,   // skipped in EPS-or-macro runs
    // Our own bits, for values read from settings:
    kEmitPjlValue = 0x10000,      // a value between quotes in a PJL line
    kEmitSpoolTimeLine = 0x20000, // a whole spool-time PJL line, checked
    kEmitPjlLine = 0x40000,       // raw text: empty, or one PJL line and nothing else
};
inline constexpr DWORD kEmitGuarded = kEmitGuardOpen | kEmitGuardClose;

// {end mark, text, length, flags}; a resource id in place of the text sends
// that procset resource.
struct EmitRecord {
    LONG endMark;  // -1 ends an emit-record list
    const char* text;
    DWORD length;  // 0: nothing, except hex text, which then runs to its NUL
    DWORD flags;
    WORD resourceId;  // 1-0xFFFF: a ProcsetResource instead of text
};

// Regions a locator can name.
enum LocatorKind : DWORD {
    kLocPdev = 0,      // the device record's values (see TemplateHost::pdevValue)
    kLocDevmode = 1,   // the run's settings buffer
    kLocPrinter = 2,   // its printer block (iOffsetPS + offset)
    kLocSystem = 3,    // its system block (iOffsetSS + offset)
    kLocRunText = 4,   // texts the host keeps for the run; offset names one
};
// Texts under kLocRunText.
// kRunTextTitle is the document title as a PostScript string's text;
// kRunTextPlainTitle is the same title without the string's escapes.
enum RunText : LONG { kRunTextTitle = 0, kRunTextPlainTitle = 1 };

// A value's place. size bounds the bytes a string read may take.
struct Locator {
    DWORD kind;
    LONG offset;
    DWORD size;
};

struct IfOperand {
    const LONG* rule;
    const TemplateItem* ifTrue;   // null: go on with the next item
    const TemplateItem* ifFalse;
};
enum FragmentFlag : DWORD { kFragmentNotInEps = 0x400 };
// The generator's own fragment past the computed ones: the page trailer's
// "%%PageResources:" list of what the page used.
inline constexpr DWORD kFragmentPageResources = 21;
struct FragmentOperand {
    DWORD reserved0, reserved1;
    DWORD number;  // 0-20, or kFragmentPageResources
    DWORD flags;
};
struct ModuleCallOperand {
    DWORD word0, moduleId, word2;
};
struct SelectEmitOperand {
    const EmitRecord* list;
    Locator at;
};
// TplEmitNumber and TplEmitString.
struct ValueOperand {
    const EmitRecord* flags;  // its flags apply; null: none
    Locator at;
};
struct ModelActionOperand {
    DWORD reserved, code, flag;
};
struct CallProgramOperand {
    DWORD reserved0, reserved1;
    DWORD number;  // sub-program 0-5
};
enum SpoolSubtype : DWORD {
    SpoolSetName = 0,
    SpoolCaptureBegin = 1,
    SpoolCaptureEnd = 2,
    SpoolStreamDrop = 3,
    SpoolStreamReplay = 4,
    SpoolFileReplay = 5,
    SpoolStateReset = 10,
    SpoolFileInsert = 18,
};
struct SpoolRecordOperand {
    DWORD subtype;
    Locator at;
    LONG value;
    const TemplateItem* subList;
};
struct LoopOperand {
    Locator at;
    const LONG* start;
    LONG step;
    const LONG* end;
    const TemplateItem* body;
};
struct InjectionOperand {
    DWORD id;
    const TemplateItem* fallback;
};

// Capacity of the return stack of one run.
inline constexpr int kTemplateReturnDepth = 16;

}  // namespace pscore
