// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Local calendar time through localtime_s, which is safe on any thread.
#include <time.h>

#include "util/LocalTime.h"

bool ToLocalDateTime(std::int64_t secondsSinceEpoch, LocalDateTime& out)
{
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    tm parts{};
    if (::localtime_s(&parts, &t) != 0)
        return false;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return true;
}
