// Keyboard state and hooks, as the queue uses them when it hands out a
// message.
#pragma once

#include "window_state.h"

namespace dx::user {

// The keystroke messages, which the keyboard hooks see (characters they do not).
inline bool isKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// Runs the keyboard hooks on a key message the queue is about to hand out,
// releasing the lock around them; true when a hook discards it.
bool keyboardHooksDiscard(Lock& lock, ThreadQueue& queue, const MSG& msg, bool removing);
// The same for the mouse hooks on a mouse message (client or non-client).
bool mouseHooksDiscard(Lock& lock, ThreadQueue& queue, const MSG& msg, bool removing);
// Runs the message hooks on the message GetMessageW or PeekMessageW is about
// to answer (lock not held); a hook may change it.
void runGetMessageHooks(MSG& msg, bool removing);
// Asks the calling thread's WH_CBT hooks (lock not held); true when one
// refuses what the code names.
bool cbtHookRefuses(int code, WPARAM wParam, LPARAM lParam);
// Updates the key states for a message taken from the queue (lock held).
void noteMessageTaken(const MSG& msg);

}  // namespace dx::user
