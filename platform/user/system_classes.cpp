// The window system's own classes, registered at first use of the class table.
#include "window_classes.h"

#include <mutex>

namespace dx::user {

// Declared here by hand, so each must match its definition elsewhere, as registerStaticClass does
// in static_control.cpp.
void registerDialogClass();
void registerButtonClass();
void registerEditClass();
void registerStaticClass();
void registerTabClass();
void registerTreeViewClass();
void registerScrollBarClass();
void registerListBoxClasses();
void registerComboBoxClass();
void registerUpDownClass();
void registerTrackBarClass();
void registerPopupMenuClass();

// Threads arriving during the first call wait until every class is registered. No register
// function may come back here, since entering call_once again on the same flag would deadlock.
void ensureSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerDialogClass();
        registerButtonClass();
        registerEditClass();
        registerStaticClass();
        registerTabClass();
        registerTreeViewClass();
        registerScrollBarClass();
        registerListBoxClasses();
        registerComboBoxClass();
        registerUpDownClass();
        registerTrackBarClass();
        registerPopupMenuClass();
    });
}

}  // namespace dx::user
