// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Reads of a byte range from a buffer the caller keeps alive.
#include "sysinfo/FileBytes.h"

#include <cstring>

bool CMemoryBytes::ReadAt(std::uint64_t offset, void* out, std::size_t size) const
{
    if (offset > m_bytes.size() || size > m_bytes.size() - offset)
        return false;
    if (size != 0)
        std::memcpy(out, m_bytes.data() + offset, size);
    return true;
}
