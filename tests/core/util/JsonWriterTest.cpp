// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the JSON writer: string escapes, invalid bytes, arrays of objects.
#include "util/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonWriter, StringEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"t\tn\nr\rb\bf\f", "\"t\\tn\\nr\\rb\\bf\\f\""},
        {std::string("nul\0esc\x1b", 8), "\"nul\\u0000esc\\u001b\""},
        {"del\x7f", "\"del\\u007f\""},
        {"c1\xc2\x85", "\"c1\\u0085\""},  // U+0085, a C1 control
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"x\xff", "\"x\\udcff\""},                      // an invalid byte
        {"\xe2\x82", "\"\\udce2\\udc82\""},             // a cut sequence: each byte
        {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},  // an encoded surrogate is invalid
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JsonString(in), out) << in;
}

TEST(JsonWriter, ArrayOfObjects)
{
    CJsonArrayWriter empty;
    EXPECT_EQ(empty.Finish(), "[]\n");

    CJsonArrayWriter w;
    w.BeginObject();
    w.Unsigned("pid", 42);
    w.String("name", "a\"b");
    w.Null("cpu");
    w.EndObject();
    w.BeginObject();
    w.Integer("n", -3);
    w.Number("x", "1.5");
    w.EndObject();
    EXPECT_EQ(w.Finish(), "[\n  {\"pid\": 42, \"name\": \"a\\\"b\", \"cpu\": null},\n"
                          "  {\"n\": -3, \"x\": 1.5}\n]\n");
}

}  // namespace
