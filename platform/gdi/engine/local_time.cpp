// The engine's local time, from the system's own clock and time zone.
#include "win/time.h"
#include "win/winddi.h"

void EngQueryLocalTime(PENG_TIME_FIELDS ptf) noexcept {
    if (!ptf) return;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    ptf->usYear = st.wYear;
    ptf->usMonth = st.wMonth;
    ptf->usDay = st.wDay;
    ptf->usHour = st.wHour;
    ptf->usMinute = st.wMinute;
    ptf->usSecond = st.wSecond;
    ptf->usMilliseconds = st.wMilliseconds;
    ptf->usWeekday = st.wDayOfWeek;
}
