// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's properties: ShowItemProperties over D-Bus, else the own dialog of type, size, mode.
#include "FileProperties.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>
#include <QVBoxLayout>

#include "res/StringTable.h"
#include "sysinfo/FileVersionInfo.h"
#include "util/Format.h"
#include "util/NumberFormat.h"

namespace {

// Shows a file's properties, first by asking the desktop's file manager over D-Bus and, without a
// reply, in a dialog built here. The dialog gathers its rows once, in the constructor, from
// QFileInfo, the MIME database, stat and the file's version information; it does not refresh them.
// Its values pass through AddRow, which drops empty ones and records the rest, so Value gives back
// just what the form displays.
QString Text(std::uint32_t id)
{
    return QString::fromStdString(LoadString(id));
}

// True only when a file manager replied. An error or 3000 ms without an answer gives false, and
// the caller is blocked meanwhile.
bool AskFileManager(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    return bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

// An invalid time becomes an empty text, which AddRow leaves out: a file system that records no
// creation time gives no such row.
QString TimeText(const QDateTime& t)
{
    return t.isValid() ? QLocale().toString(t, QLocale::LongFormat) : QString();
}

}  // namespace

QString FileModeText(unsigned mode)
{
    char type = '-';
    switch (mode & S_IFMT) {
    case S_IFDIR: type = 'd'; break;
    case S_IFLNK: type = 'l'; break;
    case S_IFCHR: type = 'c'; break;
    case S_IFBLK: type = 'b'; break;
    case S_IFIFO: type = 'p'; break;
    case S_IFSOCK: type = 's'; break;
    default: break;
    }
    std::string s(1, type);
    const char* letters = "rwxrwxrwx";
    // The mask moves from the owner's read bit to the others' execute bit: i = 0 tests 0400, i = 3
    // tests 0040, i = 8 tests 0001.
    for (int i = 0; i < 9; ++i)
        s += (mode & (0400u >> i)) ? letters[i] : '-';
    // The special bits share the place of an execute letter, so they are written after the loop.
    // Lower case means execute is set too: 0104755 gives "-rwsr-xr-x (4755)", while 0104644 gives
    // "-rwSr--r-- (4644)".
    if (mode & S_ISUID)
        s[3] = (mode & S_IXUSR) ? 's' : 'S';
    if (mode & S_ISGID)
        s[6] = (mode & S_IXGRP) ? 's' : 'S';
    if (mode & S_ISVTX)
        s[9] = (mode & S_IXOTH) ? 't' : 'T';
    return QString::fromStdString(StrFormat("%s (%04o)", s.c_str(), mode & 07777u));
}

bool ShowFileProperties(const QString& path, QWidget* owner)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const QString full = QFileInfo(path).absoluteFilePath();
    if (AskFileManager(full))
        return true;
    auto* dialog = new CFilePropertiesDialog(full, owner);
    // show() returns at once, so the dialog outlives this call and has to delete itself when it is
    // closed.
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
    // Must exist before the first AddRow, which adds to it; the outer layout takes ownership.
    m_form = new QFormLayout;
    outer->addLayout(m_form);

    AddRow(ids::IDS_PROP_PATH, info.absoluteFilePath());
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(info);
    AddRow(ids::IDS_PROP_TYPE, type.comment().isEmpty()
                                   ? type.name()
                                   : QStringLiteral("%1 (%2)").arg(type.comment(), type.name()));
    // FormatNumber gets a 32-bit value, so a size above 0x7FFFFFFF is written as plain digits
    // instead: 3000000000 would turn into -1294967296 in the cast.
    const std::int64_t size = info.size();
    AddRow(ids::IDS_PROP_SIZE,
           QString::fromStdString(
               StrFormat(LoadString(ids::IDS_BYTES_FORMAT).c_str(),
                         size <= 0x7FFFFFFF ? FormatNumber(static_cast<std::int32_t>(size)).c_str()
                                            : std::to_string(size).c_str())));
    // User and group fall back to their numbers separately, so an id without a name can give
    // "1000:users".
    AddRow(ids::IDS_PROP_OWNER,
           QStringLiteral("%1:%2").arg(
               info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner(),
               info.group().isEmpty() ? QString::number(info.groupId()) : info.group()));
    struct stat st {};
    // stat follows symbolic links, so the mode is the target's. If it fails, the row is left out.
    if (::stat(info.absoluteFilePath().toLocal8Bit().constData(), &st) == 0)
        AddRow(ids::IDS_PROP_MODE, FileModeText(st.st_mode));
    AddRow(ids::IDS_PROP_MODIFIED, TimeText(info.lastModified()));
    AddRow(ids::IDS_PROP_ACCESSED, TimeText(info.lastRead()));
    AddRow(ids::IDS_PROP_CHANGED, TimeText(info.metadataChangeTime()));
    AddRow(ids::IDS_PROP_CREATED, TimeText(info.birthTime()));

    const FileVersionInfo version(info.absoluteFilePath().toStdString());
    // Without valid version information none of these rows appear; with it, a text that is empty
    // still loses its own row.
    if (version.IsValid()) {
        AddRow(ids::IDS_PROP_DESCRIPTION, QString::fromStdString(version.GetFileDescription()));
        AddRow(ids::IDS_PROP_FILE_VERSION, QString::fromStdString(version.GetFileVersion()));
        AddRow(ids::IDS_PROP_PRODUCT, QString::fromStdString(version.GetProductName()));
        AddRow(ids::IDS_PROP_PRODUCT_VERSION, QString::fromStdString(version.GetProductVersion()));
        AddRow(ids::IDS_PROP_COMPANY, QString::fromStdString(version.GetCompanyName()));
        AddRow(ids::IDS_PROP_COPYRIGHT, QString::fromStdString(version.GetLegalCopyRight()));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button emits rejected; reject() then closes the dialog,
    // which also deletes it when WA_DeleteOnClose is set.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void CFilePropertiesDialog::AddRow(std::uint32_t labelId, const QString& value)
{
    if (value.isEmpty())
        return;
    auto* label = new QLabel(value, this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Names and version texts come from the file, so a value such as "<b>x</b>" has to appear as
    // written, not as rich text.
    label->setTextFormat(Qt::PlainText);
    m_form->addRow(Text(labelId), label);
    m_rows.emplace_back(labelId, value);
}

// Searches the recorded rows, not the labels on screen; an empty result means that AddRow got no
// text for this id.
QString CFilePropertiesDialog::Value(std::uint32_t labelId) const
{
    for (const auto& [id, value] : m_rows)
        if (id == labelId)
            return value;
    return {};
}
