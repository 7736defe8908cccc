// What the services slots share: settings read by SettingId at their own
// width, rules evaluated through the services table, the model record.
#pragma once

#include "settings/host_object.h"
#include "settings/model.h"
#include <win/types.h>

#include <span>

namespace ds {

// A setting's value by SettingId at its field's width (sign-extended
// below 32 bits only for signed fields); 0 outside the buffer or for an
// unknown id.
LONG settingById(const HostObject& host, BYTE* settings, INT settingId);
// The rule's value through the HostObject's services table (1 for none).
LONG holds(const HostObject& host, const RuleProgram* rule, BYTE* settings);
// A DEVMODE field of the settings, by name.
LONG devmodeValue(const HostObject& host, BYTE* settings, DWORD code, DWORD width);
void setDevmodeWord(const HostObject& host, BYTE* settings, DWORD code, WORD value);

// The rows of a list ended by a first word of 0x8000.
std::span<const ValuePair> pairList(const ValuePair* pairs);
std::span<const TrayRow> trayRows(const ModelRecord& record);

// Whether the settings' orientation maps to portrait through the model's
// orientation pairs {public, private}.
bool portrait(const HostObject& host, BYTE* settings);

}  // namespace ds
