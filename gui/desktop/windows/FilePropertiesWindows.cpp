// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's properties on Windows: the shell's "properties" verb, else the own dialog.
#include "FileProperties.h"

#include <windows.h>

#include <shellapi.h>
// windows.h maps LoadString to the system's LoadStringW; the string table's is meant here.
#undef LoadString

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include "res/StringTable.h"
#include "sysinfo/FileVersionInfo.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

namespace {

QString Text(std::uint32_t id)
{
    return QString::fromStdString(LoadString(id));
}

QString TimeText(const QDateTime& t)
{
    return t.isValid() ? QLocale().toString(t, QLocale::LongFormat) : QString();
}

// The shell's properties window of the file (its property sheet, on a thread of the shell's).
bool AskShell(const QString& path, QWidget* owner)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    QWidget* top = owner ? owner->window() : QApplication::activeWindow();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    info.hwnd = top ? reinterpret_cast<HWND>(top->winId()) : nullptr;
    info.lpVerb = L"properties";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

}  // namespace

// The letters of the POSIX mode bits (the numbers of <sys/stat.h>, which Windows lacks in part).
QString FileModeText(unsigned mode)
{
    char type = '-';
    switch (mode & 0170000u) {
    case 0040000u: type = 'd'; break;
    case 0120000u: type = 'l'; break;
    case 0020000u: type = 'c'; break;
    case 0060000u: type = 'b'; break;
    case 0010000u: type = 'p'; break;
    case 0140000u: type = 's'; break;
    default: break;
    }
    std::string s(1, type);
    const char* letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        s += (mode & (0400u >> i)) ? letters[i] : '-';
    if (mode & 04000u)
        s[3] = (mode & 0100u) ? 's' : 'S';
    if (mode & 02000u)
        s[6] = (mode & 0010u) ? 's' : 'S';
    if (mode & 01000u)
        s[9] = (mode & 0001u) ? 't' : 'T';
    return QString::fromStdString(StrFormat("%s (%04o)", s.c_str(), mode & 07777u));
}

bool ShowFileProperties(const QString& path, QWidget* owner)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const QString full = QFileInfo(path).absoluteFilePath();
    if (AskShell(full, owner))
        return true;
    auto* dialog = new CFilePropertiesDialog(full, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return true;
}

CFilePropertiesDialog::CFilePropertiesDialog(const QString& path, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FilePropertiesDialog"));
    const QFileInfo info(path);
    setWindowTitle(QString::fromStdString(StrFormat(LoadString(ids::IDS_PROPERTIES_TITLE).c_str(),
                                                    info.fileName().toStdString().c_str())));
    auto* outer = new QVBoxLayout(this);
    m_form = new QFormLayout;
    outer->addLayout(m_form);

    AddRow(ids::IDS_PROP_PATH, QDir::toNativeSeparators(info.absoluteFilePath()));
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(info);
    AddRow(ids::IDS_PROP_TYPE, type.comment().isEmpty()
                                   ? type.name()
                                   : QStringLiteral("%1 (%2)").arg(type.comment(), type.name()));
    const std::int64_t size = info.size();
    AddRow(ids::IDS_PROP_SIZE,
           QString::fromStdString(
               StrFormat(LoadString(ids::IDS_BYTES_FORMAT).c_str(),
                         size <= 0x7FFFFFFF ? FormatNumber(static_cast<std::int32_t>(size)).c_str()
                                            : std::to_string(size).c_str())));
    AddRow(ids::IDS_PROP_OWNER, info.owner());
    AddRow(ids::IDS_PROP_MODIFIED, TimeText(info.lastModified()));
    AddRow(ids::IDS_PROP_ACCESSED, TimeText(info.lastRead()));
    AddRow(ids::IDS_PROP_CREATED, TimeText(info.birthTime()));

    const FileVersionInfo version(info.absoluteFilePath().toStdString());
    if (version.IsValid()) {
        AddRow(ids::IDS_PROP_DESCRIPTION, QString::fromStdString(version.GetFileDescription()));
        AddRow(ids::IDS_PROP_FILE_VERSION, QString::fromStdString(version.GetFileVersion()));
        AddRow(ids::IDS_PROP_PRODUCT, QString::fromStdString(version.GetProductName()));
        AddRow(ids::IDS_PROP_PRODUCT_VERSION, QString::fromStdString(version.GetProductVersion()));
        AddRow(ids::IDS_PROP_COMPANY, QString::fromStdString(version.GetCompanyName()));
        AddRow(ids::IDS_PROP_COPYRIGHT, QString::fromStdString(version.GetLegalCopyRight()));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void CFilePropertiesDialog::AddRow(std::uint32_t labelId, const QString& value)
{
    if (value.isEmpty())
        return;
    auto* label = new QLabel(value, this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    m_form->addRow(Text(labelId), label);
    m_rows.emplace_back(labelId, value);
}

QString CFilePropertiesDialog::Value(std::uint32_t labelId) const
{
    for (const auto& [id, value] : m_rows)
        if (id == labelId)
            return value;
    return {};
}
