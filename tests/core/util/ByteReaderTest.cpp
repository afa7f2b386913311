// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the byte reader: both byte orders, nothing read past the end.
#include <gtest/gtest.h>

#include <cstdint>

#include "util/ByteReader.h"

TEST(ByteReader, ReadsEitherByteOrderAndNothingPastTheEnd)
{
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF};
    const ByteReader le(bytes);
    const ByteReader be(bytes, true);
    EXPECT_EQ(le.U16(0), 0x0201u);
    EXPECT_EQ(be.U16(0), 0x0102u);
    EXPECT_EQ(le.U32(1), 0x05040302u);
    EXPECT_EQ(be.U32(1), 0x02030405u);
    EXPECT_EQ(le.U64(0), 0x0807060504030201ull);
    EXPECT_EQ(be.U64(1), 0x02030405060708FFull);
    EXPECT_EQ(le.Get(8, 1), 0xFFu);
    EXPECT_EQ(be.Get(6, 3), 0x0708FFu);

    // A read that reaches past the last byte, or starts beyond it, gives 0 and reads nothing.
    EXPECT_TRUE(le.Has(7, 2));
    EXPECT_FALSE(le.Has(8, 2));
    EXPECT_FALSE(le.Has(SIZE_MAX, 2));
    EXPECT_EQ(le.U16(8), 0u);
    EXPECT_EQ(le.U64(2), 0u);
    EXPECT_EQ(le.U32(SIZE_MAX - 1), 0u);
    EXPECT_EQ(le.Get(0, 0), 0u);
    EXPECT_EQ(le.Get(0, 9), 0u);
    EXPECT_EQ(ByteReader({}).U16(0), 0u);
}
