// Kestrum - process viewer and task manager.
#include "shell/Settings.h"

#include <QComboBox>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

std::unique_ptr<QSettings> OpenStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Tarvelsoft"), QStringLiteral("Kestrum"));
}

// A stored 32-bit unsigned number. The registry backend hands a REG_DWORD back as int, whose
// bits are the value; the INI file hands back text, which must be a decimal number from 0 to
// 4294967295. Anything else (a list, a byte array, "abc", "-1", a larger number) is no value.
std::optional<std::uint32_t> ToDword(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::Int:
        return static_cast<std::uint32_t>(stored.toInt());
    case QMetaType::UInt:
        return stored.toUInt();
    case QMetaType::LongLong: {
        const qlonglong n = stored.toLongLong();
        if (n >= 0 && n <= 0xFFFFFFFFll)
            return static_cast<std::uint32_t>(n);
        return std::nullopt;
    }
    case QMetaType::ULongLong: {
        const qulonglong n = stored.toULongLong();
        if (n <= 0xFFFFFFFFull)
            return static_cast<std::uint32_t>(n);
        return std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        const uint n = stored.toString().toUInt(&ok, 10);
        if (ok)
            return n;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Leaves the variable unchanged when the value is absent or not a 32-bit number.
void ReadDword(const QSettings& store, const QString& name, std::uint32_t& value)
{
    if (const std::optional<std::uint32_t> n = ToDword(store.value(name)))
        value = *n;
}

// Written as an unsigned 32-bit number: REG_DWORD in the registry, decimal text in the INI file.
void WriteDword(QSettings& store, const QString& name, std::uint32_t value)
{
    store.setValue(name, QVariant::fromValue(static_cast<uint>(value)));
}

// N + "Count" holds the number of entries, N + index (decimal, from 0) each entry's text.
void LoadHistory(const QSettings& store, const QString& name, HistoryList& list)
{
    list.Clear();
    const std::optional<std::uint32_t> count = ToDword(store.value(name + QStringLiteral("Count")));
    if (!count)
        return;
    const std::uint32_t toRead = std::min(*count, kMaxHistoryEntriesRead);
    for (std::uint32_t i = 0; i < toRead; ++i) {
        // A missing value, or one that is not text, is an empty entry.
        const QVariant stored = store.value(name + QString::number(i));
        const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
        list.AddUnique(text.toUtf8().toStdString());
    }
}

// Values from an earlier, longer list stay; the count says how many are read.
void SaveHistory(QSettings& store, const QString& name, const HistoryList& list)
{
    const std::vector<std::string>& entries = list.Entries();
    WriteDword(store, name + QStringLiteral("Count"), static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        store.setValue(name + QString::number(i), QString::fromStdString(entries[i]));
}

}

bool CSettings::LoadSettings()
{
    const std::unique_ptr<QSettings> store = OpenStore();
    // An empty store is the first run: the defaults stand.
    if (store->status() != QSettings::NoError || store->allKeys().isEmpty())
        return false;
    LoadHistory(*store, QStringLiteral("Processes"), processHistory);
    ReadDword(*store, QStringLiteral("ProcessKillWait"), killWait);
    ReadDword(*store, QStringLiteral("WaitProcessTermination"), waitForTermination);
    ReadDword(*store, QStringLiteral("ProcessCreatingOptions"), processCreatingOptions);
    std::uint32_t report = reportOnFailedTerm.load();
    ReadDword(*store, QStringLiteral("ReportOnFailedProcessTerm"), report);
    reportOnFailedTerm.store(report);
    ReadDword(*store, QStringLiteral("GridLines"), gridLines);
    ReadDword(*store, QStringLiteral("ShowAppsOnly"), showAppsOnly);
    LoadHistory(*store, QStringLiteral("FindedModules"), moduleHistory);
    return true;
}

bool CSettings::SaveSettings()
{
    const std::unique_ptr<QSettings> store = OpenStore();
    if (!store->isWritable())
        return false;
    SaveHistory(*store, QStringLiteral("Processes"), processHistory);
    WriteDword(*store, QStringLiteral("ProcessKillWait"), killWait);
    WriteDword(*store, QStringLiteral("WaitProcessTermination"), waitForTermination);
    WriteDword(*store, QStringLiteral("ProcessCreatingOptions"), processCreatingOptions);
    WriteDword(*store, QStringLiteral("ReportOnFailedProcessTerm"), reportOnFailedTerm.load());
    WriteDword(*store, QStringLiteral("GridLines"), gridLines);
    WriteDword(*store, QStringLiteral("ShowAppsOnly"), showAppsOnly);
    SaveHistory(*store, QStringLiteral("FindedModules"), moduleHistory);
    store->sync();
    return store->status() == QSettings::NoError;
}

CSettings& GetSettings()
{
    static CSettings& settings = []() -> CSettings& {
        static CSettings created;
        created.LoadSettings();
        return created;
    }();
    return settings;
}

bool ReadSettingDword(const QString& name, std::uint32_t& value)
{
    const std::unique_ptr<QSettings> store = OpenStore();
    if (store->status() != QSettings::NoError)
        return false;
    ReadDword(*store, name, value);
    return true;
}

bool WriteSettingDword(const QString& name, std::uint32_t value)
{
    const std::unique_ptr<QSettings> store = OpenStore();
    if (!store->isWritable())
        return false;
    WriteDword(*store, name, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

bool ReadSettingBytes(const QString& name, QByteArray& value)
{
    const std::unique_ptr<QSettings> store = OpenStore();
    if (store->status() != QSettings::NoError)
        return false;
    const QVariant stored = store->value(name);
    if (stored.typeId() == QMetaType::QByteArray)
        value = stored.toByteArray();
    return true;
}

bool WriteSettingBytes(const QString& name, const QByteArray& value)
{
    const std::unique_ptr<QSettings> store = OpenStore();
    if (!store->isWritable())
        return false;
    store->setValue(name, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

void FillComboFromList(QComboBox& combo, const HistoryList& list)
{
    for (const std::string& entry : list.Entries())
        combo.addItem(QString::fromStdString(entry));
}

void AddComboToList(const QComboBox& combo, HistoryList& list)
{
    for (int i = 0; i < combo.count(); ++i)
        list.AddUnique(combo.itemText(i).toStdString());
    const QString editText = combo.currentText();
    if (!editText.isEmpty())
        list.AddUnique(editText.toStdString());
}
