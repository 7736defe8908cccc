/*
 * Creates, opens and signals event objects. The create and open calls leave names, reuse and
 * errors to createObject and openObject, while the three state changes go through changeEvent,
 * which turns a handle into an event or fails.
 */
#include "names.h"
#include "objects.h"

#include "win/errors.h"
#include "win/sync.h"

DX_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) noexcept {
    // The lambda runs only when a new object is needed, so an existing event of that name keeps
    // its own reset mode and state.
    return dx::createObject(lpName, dx::HandleKind::Event, [&] {
        return std::make_shared<dx::EventObject>(bManualReset != FALSE, bInitialState != FALSE);
    });
}

DX_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) noexcept {
    dx::AnsiName name(lpName);
    return CreateEventW(lpEventAttributes, bManualReset, bInitialState, name.get());
}

DX_API HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName) noexcept {
    return dx::openObject(lpName, dx::HandleKind::Event);
}

namespace {

template <class Change>
BOOL changeEvent(HANDLE hEvent, Change change) {
    auto event = dx::handleGet<dx::EventObject>(hEvent, dx::HandleKind::Event);
    // A handle of another kind ends here as well, so change is only ever applied to an event.
    if (!event) return FALSE;
    change(*event);
    return TRUE;
}

}  // namespace

DX_API BOOL SetEvent(HANDLE hEvent) noexcept {
    return changeEvent(hEvent, [](dx::EventObject& e) { e.set(); });
}

DX_API BOOL ResetEvent(HANDLE hEvent) noexcept {
    return changeEvent(hEvent, [](dx::EventObject& e) { e.reset(); });
}

DX_API BOOL PulseEvent(HANDLE hEvent) noexcept {
    return changeEvent(hEvent, [](dx::EventObject& e) { e.pulse(); });
}
