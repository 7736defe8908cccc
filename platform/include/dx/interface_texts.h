// The platform's own texts (the frames of property sheets and wizards, the
// message boxes' buttons, the system menu, the common dialogs) in the
// interface language: written in English, shown in Spanish when the
// interface speaks Spanish (GetUserDefaultUILanguage), as a Spanish system
// shows its own.
#pragma once

namespace dx {

// The text in the interface language: the English text itself when the
// interface speaks English or the text has no translation; a translation
// lives as long as the process.
const char16_t* interfaceText(const char16_t* english) noexcept;

}  // namespace dx
