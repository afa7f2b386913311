// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The local calendar time of a moment, as the user's time zone gives it.
#pragma once

#include <cstdint>

struct LocalDateTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local date and time of a moment given in seconds since the epoch (platform part: the
// system's time-zone rules, TZ included). False when the system cannot convert it.
bool ToLocalDateTime(std::int64_t secondsSinceEpoch, LocalDateTime& out);
