// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The settings store: one open QSettings, 32-bit values read strictly, single values kept pending.
#include "Settings.h"

#include <QComboBox>
#include <QMap>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// The store stays open for the program's life: QSettings parses the whole file each time one is
// made, which for a large file (a history grown over years) is the better part of a second.
struct OpenedStore {
    std::mutex lock;
    std::unique_ptr<QSettings> settings;
};

OpenedStore& SharedStore()
{
    static OpenedStore store;
    return store;
}

// The open store, locked while the reference lives.
class StoreRef {
public:
    StoreRef() : m_guard(SharedStore().lock)
    {
        OpenedStore& store = SharedStore();
        if (!store.settings) {
            store.settings = std::make_unique<QSettings>(
                QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvelsoft"),
                QStringLiteral("Kestrum"));
        } else {
            // Takes in what another program (or instance) wrote meanwhile; a file that did not
            // change costs one look at its size and time.
            store.settings->sync();
        }
    }
    QSettings* operator->() const { return SharedStore().settings.get(); }
    QSettings& operator*() const { return *SharedStore().settings; }
    // After a failed write: the next use opens the store afresh instead of keeping its error.
    void Drop() const { SharedStore().settings.reset(); }

private:
    std::unique_lock<std::mutex> m_guard;
};

StoreRef OpenStore()
{
    return StoreRef();
}

// A stored 32-bit unsigned number. The registry backend hands a REG_DWORD back as int, whose
// bits are the value; the INI file hands back text, which must be a decimal number from 0 to
// 4294967295. Anything else (a list, a byte array, "abc", "-1", a larger number) is no value.
std::optional<std::uint32_t> ToDword(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::Int: return static_cast<std::uint32_t>(stored.toInt());
    case QMetaType::UInt: return stored.toUInt();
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
    default: return std::nullopt;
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

// The single values written since the last save, by name. They reach the file together with the
// settings object's members: every write of a QSettings file rewrites the whole file, so the
// program writes it once at exit (and when a dialog saves), not once per value.
struct PendingValues {
    std::mutex lock;
    QMap<QString, QVariant> values;
};

PendingValues& Pending()
{
    static PendingValues pending;
    return pending;
}

std::optional<QVariant> PendingValue(const QString& name)
{
    PendingValues& pending = Pending();
    const std::lock_guard<std::mutex> guard(pending.lock);
    const auto it = pending.values.constFind(name);
    if (it == pending.values.constEnd())
        return std::nullopt;
    return *it;
}

void SetPending(const QString& name, const QVariant& value)
{
    PendingValues& pending = Pending();
    const std::lock_guard<std::mutex> guard(pending.lock);
    pending.values.insert(name, value);
}

// Puts the pending values into the store (not yet written) and forgets them.
void ApplyPending(QSettings& store)
{
    PendingValues& pending = Pending();
    const std::lock_guard<std::mutex> guard(pending.lock);
    for (auto it = pending.values.constBegin(); it != pending.values.constEnd(); ++it)
        store.setValue(it.key(), it.value());
    pending.values.clear();
}

// N + "Count" holds the number of entries, N + index (decimal, from 0) each entry's text. At
// most HistoryList::kMaxEntries values are read, and texts over HistoryList::kMaxEntryLength
// are dropped, so a damaged count (2^31, all bits set) or value (megabytes) costs a bounded
// read. pruned tells whether the list kept fewer entries than the stored count names.
void LoadHistory(const QSettings& store, const QString& name, HistoryList& list, bool& pruned)
{
    list.Clear();
    pruned = false;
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
    pruned = list.Size() != *count;
}

// Values from an earlier, longer list stay; the count says how many are read. After a load that
// pruned the list, though, the numbered values beyond what was kept are removed, so the dropped
// texts do not stay in the file for good.
void SaveHistory(QSettings& store, const QString& name, const HistoryList& list, bool pruned)
{
    const std::vector<std::string>& entries = list.Entries();
    WriteDword(store, name + QStringLiteral("Count"), static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        store.setValue(name + QString::number(i), QString::fromStdString(entries[i]));
    if (!pruned)
        return;
    const QStringList keys = store.childKeys();
    for (const QString& key : keys) {
        if (!key.startsWith(name))
            continue;
        const QString index = key.mid(name.size());
        bool ok = false;
        const qulonglong n = index.toULongLong(&ok, 10);
        if (ok && n >= entries.size() && index == QString::number(n))
            store.remove(key);
    }
}
}

bool CSettings::LoadSettings()
{
    const StoreRef store = OpenStore();
    // An empty store is the first run: the defaults stand.
    if (store->status() != QSettings::NoError || store->allKeys().isEmpty())
        return false;
    LoadHistory(*store, QStringLiteral("Processes"), processHistory, m_processHistoryPruned);
    ReadDword(*store, QStringLiteral("ProcessKillWait"), killWait);
    ReadDword(*store, QStringLiteral("WaitProcessTermination"), waitForTermination);
    ReadDword(*store, QStringLiteral("ProcessCreatingOptions"), processCreatingOptions);
    std::uint32_t report = reportOnFailedTerm.load();
    ReadDword(*store, QStringLiteral("ReportOnFailedProcessTerm"), report);
    reportOnFailedTerm.store(report);
    ReadDword(*store, QStringLiteral("GridLines"), gridLines);
    ReadDword(*store, QStringLiteral("ShowAppsOnly"), showAppsOnly);
    LoadHistory(*store, QStringLiteral("FindedModules"), moduleHistory, m_moduleHistoryPruned);
    return true;
}

bool CSettings::SaveSettings()
{
    const StoreRef store = OpenStore();
    if (!store->isWritable())
        return false;
    SaveHistory(*store, QStringLiteral("Processes"), processHistory, m_processHistoryPruned);
    WriteDword(*store, QStringLiteral("ProcessKillWait"), killWait);
    WriteDword(*store, QStringLiteral("WaitProcessTermination"), waitForTermination);
    WriteDword(*store, QStringLiteral("ProcessCreatingOptions"), processCreatingOptions);
    WriteDword(*store, QStringLiteral("ReportOnFailedProcessTerm"), reportOnFailedTerm.load());
    WriteDword(*store, QStringLiteral("GridLines"), gridLines);
    WriteDword(*store, QStringLiteral("ShowAppsOnly"), showAppsOnly);
    SaveHistory(*store, QStringLiteral("FindedModules"), moduleHistory, m_moduleHistoryPruned);
    ApplyPending(*store);
    store->sync();
    if (store->status() != QSettings::NoError) {
        store.Drop();
        return false;
    }
    m_processHistoryPruned = false;
    m_moduleHistoryPruned = false;
    return true;
}

void ReopenSettingsStore()
{
    const std::lock_guard<std::mutex> guard(SharedStore().lock);
    SharedStore().settings.reset();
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
    const StoreRef store = OpenStore();
    if (store->status() != QSettings::NoError)
        return false;
    if (const std::optional<QVariant> pending = PendingValue(name)) {
        if (const std::optional<std::uint32_t> n = ToDword(*pending))
            value = *n;
        return true;
    }
    ReadDword(*store, name, value);
    return true;
}

bool WriteSettingDword(const QString& name, std::uint32_t value)
{
    const StoreRef store = OpenStore();
    if (!store->isWritable())
        return false;
    SetPending(name, QVariant::fromValue(static_cast<uint>(value)));
    return true;
}

bool ReadSettingBytes(const QString& name, QByteArray& value)
{
    const StoreRef store = OpenStore();
    if (store->status() != QSettings::NoError)
        return false;
    const std::optional<QVariant> pending = PendingValue(name);
    const QVariant stored = pending ? *pending : store->value(name);
    if (stored.typeId() == QMetaType::QByteArray)
        value = stored.toByteArray();
    return true;
}

bool WriteSettingBytes(const QString& name, const QByteArray& value)
{
    const StoreRef store = OpenStore();
    if (!store->isWritable())
        return false;
    SetPending(name, value);
    return true;
}

bool FlushSettings()
{
    const StoreRef store = OpenStore();
    if (!store->isWritable())
        return false;
    ApplyPending(*store);
    store->sync();
    if (store->status() != QSettings::NoError) {
        store.Drop();
        return false;
    }
    return true;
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
