// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Bounded reads of unsigned numbers in one byte order from a span of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Bounded reads of unsigned numbers from a span of bytes, in one byte order: the one place the
// readers of binary formats (ELF, its notes, PE) turn bytes into numbers. A read that does not
// lie wholly inside the span gives 0; Has tells beforehand.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, bool bigEndian = false)
        : m_bytes(bytes), m_bigEndian(bigEndian)
    {}

    std::size_t Size() const { return m_bytes.size(); }
    bool BigEndian() const { return m_bigEndian; }

    // Whether [offset, offset + width) lies inside the span.
    bool Has(std::size_t offset, std::size_t width) const
    {
        return offset <= m_bytes.size() && width <= m_bytes.size() - offset;
    }

    // The number of width bytes (1 to 8) at offset; 0 outside the span.
    std::uint64_t Get(std::size_t offset, std::size_t width) const
    {
        if (width == 0 || width > 8 || !Has(offset, width))
            return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t shift = m_bigEndian ? (width - 1 - i) * 8 : i * 8;
            v |= static_cast<std::uint64_t>(m_bytes[offset + i]) << shift;
        }
        return v;
    }
    std::uint16_t U16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(Get(offset, 2));
    }
    std::uint32_t U32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(Get(offset, 4));
    }
    std::uint64_t U64(std::size_t offset) const { return Get(offset, 8); }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};
