// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The system's text for an errno value, through strerrordesc_np.
#include "util/NumberFormat.h"

#include <string.h>

std::string GetSystemErrorText(int error)
{
    // Unlike strerror, strerrordesc_np gives no "Unknown error N" text for codes the C library
    // does not know, and it is thread-safe.
    const char* text = strerrordesc_np(error);
    return text != nullptr ? std::string(text) : std::string();
}
