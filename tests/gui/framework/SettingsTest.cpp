// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Tests of the settings store (defaults, saving and loading, bounded histories, failed writes) and
// the history combo box.
#include "Settings.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Entries = std::vector<std::string>;

// Every test gets a store of its own: QSettings' user-scope folder points into a fresh temporary
// folder, so no file is shared between tests (nor with the user's real settings).
class SettingsStore : public testing::Test {
protected:
    // The path must be set before the store is reopened: QSettings::setPath does not affect
    // QSettings objects that exist already, so a store still open from an earlier test would keep
    // its old folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        ReopenSettingsStore();
    }

    // Where QSettings keeps organisation "Tarvelsoft", application "Kestrum" below its folder.
    QString StoreFile() const { return m_dir.path() + QStringLiteral("/Tarvelsoft/Kestrum.conf"); }

    // A store as a user's editor or an older version may have left it.
    void WriteStore(const QByteArray& iniText)
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/Tarvelsoft")));
        QFile file(StoreFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(iniText), iniText.size());
    }

    // The file's lines without the empty ones. A file that cannot be opened gives an empty list,
    // so a check that a line is absent proves something only beside one that finds a line.
    QStringList StoreLines() const
    {
        QFile file(StoreFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Replaces the list's content through AddUnique, in the given order. Pass distinct entries if
    // the list is to equal them afterwards, since duplicates collapse.
    static void Fill(HistoryList& list, const Entries& entries)
    {
        list.Clear();
        for (const std::string& entry : entries)
            list.AddUnique(entry);
    }

    // Lives as long as the fixture and removes the folder, with the store file in it, when the
    // test ends.
    QTemporaryDir m_dir;
};

TEST_F(SettingsStore, FirstRunKeepsTheDefaults)
{
    // With no file there is nothing to load: the call returns false, the members keep their
    // initial values, and loading must not create the file either.
    CSettings settings;
    EXPECT_FALSE(settings.LoadSettings());

    EXPECT_EQ(settings.waitForTermination, 1u);
    EXPECT_EQ(settings.reportOnFailedTerm.load(), 1u);
    EXPECT_EQ(settings.killWait, 5u);
    EXPECT_EQ(settings.processCreatingOptions, 0u);
    EXPECT_EQ(settings.gridLines, 0u);
    EXPECT_EQ(settings.showAppsOnly, 0u);
    EXPECT_EQ(settings.processHistory.Size(), 0u);
    EXPECT_EQ(settings.moduleHistory.Size(), 0u);
    EXPECT_FALSE(QFile::exists(StoreFile()));
}

TEST_F(SettingsStore, SavesTheValueLayoutAndLoadsItBack)
{
    // Each entry but the last strains the INI syntax in its own way: backslashes, list separators,
    // a leading equals sign, the @ that QSettings uses as a type prefix, a leading blank, UTF-8.
    // The last is empty and must still count. The UTF-8 entry is split into two literals because
    // the hex escape would otherwise take the following "be" as further digits.
    const Entries processes = {"C:\\Program Files\\calc.exe",
                               "a, b; c",
                               "=x",
                               "@at",
                               " lead",
                               "\xC3\xBC"
                               "ber.exe",
                               ""};
    CSettings saved;
    Fill(saved.processHistory, processes);
    Fill(saved.moduleHistory, {"libc.so.6"});
    // All numbers saved here differ from their defaults, so a value that was not written or not
    // read shows up as the default after loading. The largest 32-bit number must appear as
    // unsigned decimal, not as -1.
    saved.killWait = 9;
    saved.waitForTermination = 0;
    saved.processCreatingOptions = 1;
    saved.reportOnFailedTerm = 0;
    saved.gridLines = 1;
    saved.showAppsOnly = 4294967295u;
    ASSERT_TRUE(saved.SaveSettings());

    const QStringList lines = StoreLines();
    // These key names are the layout of the stored file and differ from the member names. Renaming
    // one would leave the values of existing files unread.
    for (const char* line :
         {"ProcessesCount=7", "FindedModulesCount=1", "FindedModules0=libc.so.6",
          "ProcessKillWait=9", "WaitProcessTermination=0", "ProcessCreatingOptions=1",
          "ReportOnFailedProcessTerm=0", "GridLines=1", "ShowAppsOnly=4294967295"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n"
                                                               << lines.join('\n').toStdString();
    // Only the presence of each numbered key is checked, once per key, as the escaped spelling of
    // the values is left to QSettings. What they mean is checked by loading them back.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(lines.filter(QStringLiteral("Processes%1=").arg(i)).size() == 1) << i;

    CSettings loaded;
    ASSERT_TRUE(loaded.LoadSettings());
    EXPECT_EQ(loaded.processHistory.Entries(), processes);
    EXPECT_EQ(loaded.moduleHistory.Entries(), Entries{"libc.so.6"});
    EXPECT_EQ(loaded.killWait, 9u);
    EXPECT_EQ(loaded.waitForTermination, 0u);
    EXPECT_EQ(loaded.processCreatingOptions, 1u);
    EXPECT_EQ(loaded.reportOnFailedTerm.load(), 0u);
    EXPECT_EQ(loaded.gridLines, 1u);
    EXPECT_EQ(loaded.showAppsOnly, 4294967295u);
}

TEST_F(SettingsStore, StoreFileIsWhereQSettingsKeepsIt)
{
    // Ties the path built by StoreFile to the one QSettings itself works out. The other tests read
    // and write the file directly and would look in the wrong place if the two differed.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Tarvelsoft"), QStringLiteral("Kestrum"));
    EXPECT_EQ(store.fileName(), StoreFile());
}

// One stored file and the process history it must load as; ini is the whole text of the file,
// section line included.
struct HistoryCase {
    const char* name;
    const char* ini;
    Entries expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const HistoryCase& c, std::ostream* out)
{
    *out << c.name;
}

// SettingsStore already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base. SetUp is inherited, so each case has a fresh
// store.
class SettingsHistoryLoad : public SettingsStore,
                            public testing::WithParamInterface<HistoryCase> {};

TEST_P(SettingsHistoryLoad, ReadsCountThenNumberedValues)
{
    WriteStore(GetParam().ini);
    CSettings settings;
    // Loading succeeds even for a file without a usable count: a missing or odd history value is
    // not a failure.
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.processHistory.Entries(), GetParam().expected);
}

// Of duplicates the first spelling stays, and case is folded beyond ASCII too. A gap keeps its
// place: with count 3 and no Processes1 the result is a, empty, c. The count alone decides how
// many values are read, so numbered values without a count give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsHistoryLoad,
    testing::Values(
        HistoryCase{"DuplicatesCollapse",
                    "[General]\nProcessesCount=2\nProcesses0=notepad.exe\nProcesses1=NOTEPAD.EXE\n",
                    {"notepad.exe"}},
        HistoryCase{
            "NonAsciiDuplicatesCollapse",
            "[General]\nProcessesCount=2\nProcesses0=\xC3\x84rger\nProcesses1=\xC3\xA4RGER\n",
            {"\xC3\x84rger"}},
        HistoryCase{"MissingValueIsAnEmptyEntry",
                    "[General]\nProcessesCount=3\nProcesses0=a\nProcesses2=c\n",
                    {"a", "", "c"}},
        HistoryCase{"ValuesBeyondTheCountAreIgnored",
                    "[General]\nProcessesCount=1\nProcesses0=a\nProcesses1=b\n",
                    {"a"}},
        HistoryCase{"NoCountNoEntries", "[General]\nProcesses0=a\n", {}},
        // A list (unquoted commas) is not a text; it reads as an empty entry.
        HistoryCase{"ListValueIsAnEmptyEntry",
                    "[General]\nProcessesCount=2\nProcesses0=a, b\nProcesses1=c\n",
                    {"", "c"}}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// The count is kept as text, so that cases can hold what no number type could, such as a word or a
// list.
struct CountCase {
    const char* name;
    const char* count;
    std::size_t expectedSize;
};

void PrintTo(const CountCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsHistoryCount : public SettingsStore, public testing::WithParamInterface<CountCase> {};

// A store with more numbered values than the bound, under counts damaged in various ways.
TEST_P(SettingsHistoryCount, ReadsAtMostTheBound)
{
    QByteArray ini = "[General]\nProcessesCount=" + QByteArray(GetParam().count) + "\n";
    // Five values more than the bound, so that a loader that trusted a larger count would find
    // entries to read and return too many.
    for (std::uint32_t i = 0; i < kMaxHistoryEntriesRead + 5; ++i)
        ini += "Processes" + QByteArray::number(i) + "=p" + QByteArray::number(i) + "\n";
    WriteStore(ini);

    CSettings settings;
    ASSERT_TRUE(settings.LoadSettings());
    const Entries& entries = settings.processHistory.Entries();
    ASSERT_EQ(entries.size(), GetParam().expectedSize);
    if (!entries.empty()) {
        // The values are p0, p1 and so on, so the last entry tells where reading stopped: count 3
        // must end with p2. The check for an empty list comes first because back() needs an
        // element.
        EXPECT_EQ(entries.back(), "p" + std::to_string(entries.size() - 1));
    }
}

// Counts that fit 32 unsigned bits are cut to the bound, even 4294967295. Anything else counts as
// none: 4294967296 must not wrap, nor -1 turn into a huge count. The literal 1000 has to follow
// kMaxHistoryEntriesRead if that changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsHistoryCount,
    testing::Values(CountCase{"Small", "3", 3},
                    CountCase{"AtTheBound", "1000", kMaxHistoryEntriesRead},
                    CountCase{"TwoToThe31", "2147483648", kMaxHistoryEntriesRead},
                    CountCase{"AllBitsSet", "4294967295", kMaxHistoryEntriesRead},
                    CountCase{"Negative", "-1", 0},
                    CountCase{"BeyondThirtyTwoBits", "4294967296", 0},
                    CountCase{"NotANumber", "abc", 0}, CountCase{"Empty", "", 0},
                    CountCase{"List", "1, 2", 0}, CountCase{"ByteArray", "@ByteArray(3)", 0}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// Saving writes the count and that many values. With three saved over five, Processes3 and
// Processes4 stay in the file, and the new count of 3 keeps them from being loaded. The second
// object saves without having loaded first, unlike in the pruning test below.
TEST_F(SettingsStore, ShorterListSavedOverLongerLeavesStaleValues)
{
    CSettings first;
    Fill(first.processHistory, {"a", "b", "c", "d", "e"});
    ASSERT_TRUE(first.SaveSettings());

    CSettings second;
    Fill(second.processHistory, {"x", "y", "z"});
    ASSERT_TRUE(second.SaveSettings());

    const QStringList lines = StoreLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("ProcessesCount=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Processes0=x")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Processes3=d")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Processes4=e")));

    CSettings loaded;
    ASSERT_TRUE(loaded.LoadSettings());
    EXPECT_EQ(loaded.processHistory.Entries(), (Entries{"x", "y", "z"}));
}

// A damaged or grown list: entries over the length bound, duplicates and a count beyond what is
// read. Loading keeps what is sound, and saving writes back exactly that: the dropped values are
// gone from the file.
TEST_F(SettingsStore, DamagedHistoryLoadsBoundedAndIsWrittenBackPruned)
{
    // One byte over the limit and exactly at it. Of the five values counted, 0 and 4 are too long
    // and 2 repeats 1 in capitals, which leaves calc and the longest one; value 5 lies beyond the
    // count.
    const QByteArray tooLong(HistoryList::kMaxEntryLength + 1, 'x');
    const QByteArray longest(HistoryList::kMaxEntryLength, 'y');
    WriteStore("[General]\nProcessesCount=5\nProcesses0=" + tooLong +
               "\nProcesses1=calc\n"
               "Processes2=CALC\nProcesses3=" +
               longest + "\nProcesses4=" + tooLong +
               "\n"
               "Processes5=beyond\n");
    CSettings settings;
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.processHistory.Entries(), (Entries{"calc", longest.toStdString()}));

    ASSERT_TRUE(settings.SaveSettings());
    const QStringList lines = StoreLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("ProcessesCount=2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Processes0=calc")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Processes1=") + QString::fromLatin1(longest)));
    // Saving numbers the kept entries anew from 0, so no key from 2 upwards may remain, not even
    // Processes5, which the old count did not cover.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^Processes[2-9]="))).isEmpty())
        << lines.join('\n').left(300).toStdString();
    // One entry of full length plus the short lines fits below twice the limit; a single overlong
    // value left behind would break it.
    EXPECT_LT(QFileInfo(StoreFile()).size(), 2 * HistoryList::kMaxEntryLength);
}

// A thousand long entries in both lists load within a moment.
TEST_F(SettingsStore, ThousandLongEntriesLoadQuickly)
{
    QByteArray ini = "[General]\nProcessesCount=1000\nFindedModulesCount=1000\n";
    for (int i = 0; i < 1000; ++i) {
        // The number in front makes the entries distinct, otherwise they would collapse and the
        // sizes below would not reach 1000. Both lists together come to about 4 MB of text.
        const QByteArray text = QByteArray::number(i) + QByteArray(2000, 'p');
        ini += "Processes" + QByteArray::number(i) + "=" + text + "\n";
        ini += "FindedModules" + QByteArray::number(i) + "=" + text + "\n";
    }
    WriteStore(ini);
    // Started after the file is written, so the limit of two seconds covers loading alone. A
    // duplicate check that compares all pairs makes about 500,000 comparisons per list, which
    // shows here if each is costly.
    QElapsedTimer timer;
    timer.start();
    CSettings settings;
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(settings.processHistory.Size(), 1000u);
    EXPECT_EQ(settings.moduleHistory.Size(), 1000u);
}

// The text stored for one number and the value expected after loading; 5, the default of killWait,
// stands for a rejected text.
struct DwordCase {
    const char* name;
    const char* stored;
    std::uint32_t expected;
};

void PrintTo(const DwordCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsDwordLoad : public SettingsStore, public testing::WithParamInterface<DwordCase> {};

TEST_P(SettingsDwordLoad, BadValueKeepsTheDefault)
{
    WriteStore("[General]\nProcessKillWait=" + QByteArray(GetParam().stored) + "\n");
    CSettings settings;
    // One bad value does not fail the load; it only leaves that member alone.
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.killWait, GetParam().expected);
}

// Zero is a value like any other and must not be taken for a missing one. 4294967296 must not wrap
// to 0, and 2.5 is refused rather than rounded.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDwordLoad,
    testing::Values(DwordCase{"Number", "7", 7}, DwordCase{"Zero", "0", 0},
                    DwordCase{"AllBitsSet", "4294967295", 4294967295u},
                    DwordCase{"BeyondThirtyTwoBits", "4294967296", 5},
                    DwordCase{"Negative", "-1", 5}, DwordCase{"NotANumber", "abc", 5},
                    DwordCase{"Fraction", "2.5", 5}, DwordCase{"List", "1, 2", 5},
                    DwordCase{"ByteArray", "@ByteArray(7)", 5}),
    [](const testing::TestParamInfo<DwordCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsStore, SingleDwordValues)
{
    ASSERT_TRUE(WriteSettingDword(QStringLiteral("KesSortCol"), 3));
    ASSERT_TRUE(WriteSettingDword(QStringLiteral("KesSortOrder"), 4294967295u));

    std::uint32_t column = 0;
    std::uint32_t order = 0;
    EXPECT_TRUE(ReadSettingDword(QStringLiteral("KesSortCol"), column));
    EXPECT_TRUE(ReadSettingDword(QStringLiteral("KesSortOrder"), order));
    EXPECT_EQ(column, 3u);
    EXPECT_EQ(order, 4294967295u);

    std::uint32_t absent = 77;
    // True does not mean that the value was found: for an absent value, or one of the wrong type
    // as below, the call also returns true and leaves the variable untouched. Callers therefore
    // put their default in first; 77 and 78 are such markers.
    EXPECT_TRUE(ReadSettingDword(QStringLiteral("NoSuchValue"), absent));
    EXPECT_EQ(absent, 77u);

    ASSERT_TRUE(WriteSettingBytes(QStringLiteral("Text"), QByteArray("not a number")));
    std::uint32_t wrongType = 78;
    EXPECT_TRUE(ReadSettingDword(QStringLiteral("Text"), wrongType));
    EXPECT_EQ(wrongType, 78u);
}

// The single values are kept in memory and reach the file together with the settings object's
// members, in one write at exit: a value written on its own leaves the file as it was.
TEST_F(SettingsStore, SingleValuesAreWrittenOnceWithTheSettings)
{
    WriteStore("[General]\nGridLines=1\n");
    const QStringList before = StoreLines();
    ASSERT_TRUE(WriteSettingDword(QStringLiteral("KesSortCol"), 3));
    ASSERT_TRUE(WriteSettingDword(QStringLiteral("KesSortCol"), 4));
    ASSERT_TRUE(WriteSettingBytes(QStringLiteral("ToolBarButtonsState"), QByteArray("32774,0")));
    // Nothing has reached the file after three writes, yet the reads below already see the new
    // values, and of the two written to KesSortCol the later one.
    EXPECT_EQ(StoreLines().join('\n').toStdString(), before.join('\n').toStdString());

    std::uint32_t column = 0;
    EXPECT_TRUE(ReadSettingDword(QStringLiteral("KesSortCol"), column));
    EXPECT_EQ(column, 4u);
    QByteArray layout;
    EXPECT_TRUE(ReadSettingBytes(QStringLiteral("ToolBarButtonsState"), layout));
    EXPECT_EQ(layout, QByteArray("32774,0"));

    CSettings settings;
    // Loading first matters: it takes GridLines=1 from the file into the object. Saving a fresh
    // object would write its default 0 over it.
    ASSERT_TRUE(settings.LoadSettings());
    ASSERT_TRUE(settings.SaveSettings());
    const QStringList after = StoreLines();
    EXPECT_TRUE(after.contains(QStringLiteral("KesSortCol=4")));
    EXPECT_TRUE(after.contains(QStringLiteral("GridLines=1")));
    EXPECT_TRUE(after.contains(QStringLiteral("ToolBarButtonsState=\"@ByteArray(32774,0)\"")))
        << after.join('\n').toStdString();
}

TEST_F(SettingsStore, SingleByteValues)
{
    // The length is given because the data starts with a zero byte, at which the constructor would
    // otherwise stop: three escaped bytes and the six characters of " state" make 9.
    const QByteArray state("\x00\x01\xFF state", 9);
    ASSERT_TRUE(WriteSettingBytes(QStringLiteral("BarState"), state));
    QByteArray read;
    EXPECT_TRUE(ReadSettingBytes(QStringLiteral("BarState"), read));
    EXPECT_EQ(read, state);

    QByteArray absent("kept");
    EXPECT_TRUE(ReadSettingBytes(QStringLiteral("NoSuchValue"), absent));
    EXPECT_EQ(absent, QByteArray("kept"));

    // The reverse of the type check above: a number does not read as bytes, and the caller's
    // content stays.
    ASSERT_TRUE(WriteSettingDword(QStringLiteral("Number"), 5));
    QByteArray wrongType("kept");
    EXPECT_TRUE(ReadSettingBytes(QStringLiteral("Number"), wrongType));
    EXPECT_EQ(wrongType, QByteArray("kept"));
}

TEST_F(SettingsStore, WritesFailWhenTheStoreCannotBeCreated)
{
    // The store's folder would have to be made below a regular file.
    QFile blocker(m_dir.path() + QStringLiteral("/file"));
    // A folder cannot be made below a regular file whatever rights the user has, so this fails for
    // root too, where a read-only folder would not.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker.fileName());
    // SetUp has already opened a store in the good folder, so the new path needs another reopening
    // to take effect.
    ReopenSettingsStore();

    CSettings settings;
    settings.showAppsOnly = 1;
    EXPECT_FALSE(settings.SaveSettings());
    EXPECT_FALSE(WriteSettingDword(QStringLiteral("KesSortCol"), 1));
    EXPECT_FALSE(WriteSettingBytes(QStringLiteral("BarState"), QByteArray("x")));
    EXPECT_FALSE(settings.LoadSettings());
    // The failed load must leave the members as they are: 1 was set above, while the default would
    // be 0.
    EXPECT_EQ(settings.showAppsOnly, 1u);
}

TEST_F(SettingsStore, ReportFlagClearedByAWorkerIsSaved)
{
    CSettings settings;
    std::thread worker([&settings] { settings.reportOnFailedTerm = 0; });
    // Joining before the save makes sure that the worker's write has happened and is visible, so
    // the result does not depend on timing.
    worker.join();
    ASSERT_TRUE(settings.SaveSettings());
    EXPECT_TRUE(StoreLines().contains(QStringLiteral("ReportOnFailedProcessTerm=0")));
}

// The only test that uses the program's one settings object: it is loaded on the first call,
// from the store in place at that moment.
TEST_F(SettingsStore, GetSettingsLoadsOnFirstUse)
{
    // The file must be in place before the first GetSettings call of the process. Another test
    // calling it earlier in the same run would fix the object's content and make this one fail.
    WriteStore("[General]\nShowAppsOnly=1\nProcessesCount=1\nProcesses0=calc.exe\n");
    CSettings& settings = GetSettings();
    EXPECT_EQ(settings.showAppsOnly, 1u);
    EXPECT_EQ(settings.processHistory.Entries(), Entries{"calc.exe"});
    // Later calls return the same object, so references to it may be kept.
    EXPECT_EQ(&GetSettings(), &settings);
}

TEST(HistoryCombo, FillsInListOrderAndAddsItemsThenEditText)
{
    HistoryList list;
    list.AddUnique("b.exe");
    list.AddUnique("a.exe");

    QComboBox combo;
    // Without this the combo box has no edit field, and setEditText would have nothing to set.
    combo.setEditable(true);
    FillComboFromList(combo, list);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("b.exe"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("a.exe"));

    combo.addItem(QStringLiteral("C.EXE"));
    combo.addItem(QStringLiteral("A.EXE"));
    combo.setEditText(QStringLiteral("d.exe"));
    // Items are taken in order and the edit text last. b.exe and a.exe are in the list already,
    // C.EXE is new, A.EXE repeats a.exe in capitals and is dropped, and d.exe comes from the edit
    // field.
    AddComboToList(combo, list);
    EXPECT_EQ(list.Entries(), (Entries{"b.exe", "a.exe", "C.EXE", "d.exe"}));

    combo.setEditText(QString());
    // Adding again changes nothing: the items are all known by now, d.exe is in the list, and an
    // empty edit text is not added, although a list loaded from the store may hold an empty entry.
    AddComboToList(combo, list);
    EXPECT_EQ(list.Size(), 4u);
}

}
