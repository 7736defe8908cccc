#include "eval/expression_evaluator.h"

#include <climits>
#include <cstring>

namespace pscore {
namespace {

constexpr int kStackDepth = 50;
constexpr LONG kEnd = -10;

// The evaluation stack: a push on a full stack is dropped, a pop from an
// empty one gives 0.
class Stack {
public:
    void push(LONG v) {
        if (count_ < kStackDepth) values_[count_++] = v;
    }
    LONG pop() { return count_ > 0 ? values_[--count_] : 0; }

private:
    LONG values_[kStackDepth];
    int count_ = 0;
};

// A bounded view of one buffer.
struct Buffer {
    BYTE* data;
    DWORD size;

    bool fits(DWORD offset, DWORD width) const { return data && offset <= size && width <= size - offset; }

    LONG readUnsigned(DWORD offset, DWORD width) const {
        if (!fits(offset, width)) return 0;
        if (width == 1) return data[offset];
        WORD w;
        std::memcpy(&w, data + offset, 2);
        return w;
    }
    LONG readLong(DWORD offset) const {
        if (!fits(offset, 4)) return 0;
        LONG v;
        std::memcpy(&v, data + offset, 4);
        return v;
    }
    void write(DWORD offset, DWORD width, LONG value) const {
        if (!fits(offset, width)) return;
        if (width == 1) data[offset] = static_cast<BYTE>(value);
        else if (width == 2) {
            WORD w = static_cast<WORD>(value);
            std::memcpy(data + offset, &w, 2);
        } else {
            std::memcpy(data + offset, &value, 4);
        }
    }
    DWORD stringLength(DWORD offset) const {
        if (!fits(offset, 0)) return 0;
        DWORD n = 0;
        while (offset + n < size && data[offset + n] != 0) ++n;
        return n;
    }
};

// The byte offset of a setting reference: tag 1 is the printer-settings
// block, tag 3 the system-settings block, tags 0 and 2 the DEVMODE part.
DWORD settingOffset(const RuleLayout& layout, LONG code) {
    DWORD raw = static_cast<DWORD>(code);
    DWORD tag = (raw >> 14) & 3;
    DWORD offset = raw & 0x3fff;
    if (tag == 1) offset += layout.printerBlockOffset;
    else if (tag == 3) offset += layout.systemBlockOffset;
    return offset;
}

LONG divide(LONG left, LONG right, bool remainder) {
    if (right == 0 || (left == INT_MIN && right == -1)) return 0;
    return remainder ? left % right : left / right;
}

LONG compare(LONG op, LONG left, LONG right) {
    switch (op) {
    case -1: return left == right;
    case -2: return left != right;
    case -3: return left != 0 && right != 0;
    case -4: return left != 0 || right != 0;
    case -6: return left > right;
    case -7: return left < right;
    case -8: return left >= right;
    case -9: return left <= right;
    case -14: return left & right;
    case -15: return left | right;
    case -16: return left ^ right;
    // Wrapping 32-bit arithmetic, done unsigned so that overflow is defined.
    case -17: return static_cast<LONG>(static_cast<DWORD>(left) + static_cast<DWORD>(right));
    case -18: return static_cast<LONG>(static_cast<DWORD>(left) - static_cast<DWORD>(right));
    case -19: return static_cast<LONG>(static_cast<DWORD>(left) * static_cast<DWORD>(right));
    case -20: return divide(left, right, false);
    case -21: return divide(left, right, true);
    }
    return 0;
}

bool isBinary(LONG w) { return (w >= -9 && w <= -1 && w != -5) || (w >= -21 && w <= -14); }

}  // namespace

LONG evalRule(const RuleLayout& layout, const LONG* program, BYTE* first, BYTE* second, LONG callerValue) {
    if (!program) return 1;
    Stack stack;
    const Buffer firstBuffer{first, layout.bufferSize};
    const Buffer secondBuffer{second, layout.bufferSize};
    const Buffer defaults{const_cast<BYTE*>(layout.defaults), layout.defaults ? layout.defaultsSize : 0};
    const Buffer* selected = &firstBuffer;

    for (const LONG* pc = program;; ++pc) {
        LONG w = *pc;
        if ((static_cast<DWORD>(w) & 0xc000) == 0) {
            stack.push(w);
            continue;
        }
        if (w == kEnd) return stack.pop();
        if (isBinary(w)) {
            LONG right = stack.pop();
            LONG left = stack.pop();
            stack.push(compare(w, left, right));
            continue;
        }
        switch (w) {
        case -5: stack.push(stack.pop() == 0); continue;
        case -11: selected = &secondBuffer; continue;
        case -12: selected = &firstBuffer; continue;
        case -31: stack.push(callerValue); continue;
        case -42: stack.push(0); continue;  // the feature switch nothing sets here
        case -41: stack.push(*++pc); continue;
        default: break;
        }
        if (w <= -24 && w >= -40 && w != -27 && w != -37) {
            DWORD k = static_cast<DWORD>(*++pc);
            switch (w) {
            case -24: stack.push(secondBuffer.readUnsigned(k, 1)); break;
            case -25: stack.push(secondBuffer.readUnsigned(k, 2)); break;
            case -26: stack.push(secondBuffer.readLong(k)); break;
            case -28: stack.push(firstBuffer.readUnsigned(k, 1)); break;
            case -29: stack.push(firstBuffer.readUnsigned(k, 2)); break;
            case -30: stack.push(firstBuffer.readLong(k)); break;
            case -32: stack.push(static_cast<LONG>(firstBuffer.stringLength(k))); break;
            case -33: stack.push(static_cast<LONG>(secondBuffer.stringLength(k))); break;
            case -34: firstBuffer.write(k, 1, stack.pop()); break;
            case -35: firstBuffer.write(k, 2, stack.pop()); break;
            case -36: firstBuffer.write(k, 4, stack.pop()); break;
            case -38: stack.push(defaults.readUnsigned(k, 1)); break;
            case -39: stack.push(defaults.readUnsigned(k, 2)); break;
            case -40: stack.push(defaults.readLong(k)); break;
            }
            continue;
        }
        // Any other word with bit 14 or 15 set is a setting reference.
        stack.push(selected->readLong(settingOffset(layout, w)));
    }
}

}  // namespace pscore
