// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the generic list output: column keys, text and JSON forms of one table.
#include "tools/ListOutput.h"

#include <gtest/gtest.h>

namespace {

TEST(ListOutput, ColumnKeys)
{
    // Letters become lower case, and each run of other characters becomes one hyphen, with none
    // left at the ends: "CPU %" gives "cpu" and "  a--b  " gives "a-b".
    const std::pair<const char*, const char*> cases[] = {
        {"Module", "module"}, {"Thread Base Priority", "thread-base-priority"},
        {"CPU %", "cpu"},     {"Process ID", "process-id"},
        {"  a--b  ", "a-b"},  {"", ""},
    };
    for (const auto& [header, key] : cases)
        EXPECT_EQ(ColumnKeyOf(header), key) << header;
}

TEST(ListOutput, OneTableAsTextAndJson)
{
    ListTable t;
    t.columns = {{"pid", "PID"}, {"module", "Module"}, {"cpu", "CPU %"}};
    t.rows.push_back(
        {ListValue::Unsigned("7", 7), ListValue::Text("a\tb\xff"), ListValue::Null("")});
    t.rows.push_back(
        {ListValue::Unsigned("8", 8), ListValue::Text("c"), ListValue::Decimal("12.5", 12.5)});
    EXPECT_EQ(FormatListOutput(t, ListFormat::Text), "PID\tModule\tCPU %\t\n"
                                                     "-----------------\n"
                                                     "7\ta\\tb\\xff\t\t\n"
                                                     "8\tc\t12.5\t\n");
    EXPECT_EQ(FormatListOutput(t, ListFormat::Json),
              "[\n"
              "  {\"pid\": 7, \"module\": \"a\\tb\\udcff\", \"cpu\": null},\n"
              "  {\"pid\": 8, \"module\": \"c\", \"cpu\": 12.5}\n"
              "]\n");
    ListFormat f = ListFormat::Text;
    EXPECT_TRUE(ParseListFormat("json", f));
    EXPECT_EQ(f, ListFormat::Json);
    EXPECT_TRUE(ParseListFormat("text", f));
    EXPECT_EQ(f, ListFormat::Text);
    // The format names are matched exactly, so capitals and an empty string are refused.
    EXPECT_FALSE(ParseListFormat("JSON", f));
    EXPECT_FALSE(ParseListFormat("", f));
}

}  // namespace
