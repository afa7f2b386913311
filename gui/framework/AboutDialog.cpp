// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The About box: its layout, the program line with version and build date, the platform line.
#include "AboutDialog.h"
#include "DialogDrag.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QWindow>

#include "LinkLabel.h"
#include "res/StringTable.h"
#include "util/TextUtil.h"

namespace {

// The compiler's date of this file's build, "Mmm dd yyyy" with a blank before a one-digit day.
constexpr const char* kBuildDate = __DATE__;

}

CAboutDialog::CAboutDialog(const QString& productVersion, QWidget* parent) : QDialog(parent)
{
    new CDialogDragger(this);
    setWindowTitle(tr("About Kestrum"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    icon->setPixmap(QApplication::windowIcon().pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* programLine = new QLabel(ProgramLine(productVersion), this);
    programLine->setObjectName(QStringLiteral("programLine"));
    programLine->setTextFormat(Qt::PlainText);

    auto* platformLine = new QLabel(PlatformLine(), this);
    platformLine->setObjectName(QStringLiteral("platformLine"));
    platformLine->setTextFormat(Qt::PlainText);

    // The notice with the authors' name as the link to the site.
    auto* noticeLink =
        new CLinkLabel(ids::IDS_NOTICE_TEXT, ids::IDS_AUTHORS_NAME, 0, ids::IDS_SITE_ADDRESS, this);
    noticeLink->setObjectName(QStringLiteral("noticeLink"));

    // The site address, opening itself.
    auto* siteLink = new CLinkStatic(QString(), this);
    siteLink->setObjectName(QStringLiteral("siteLink"));
    siteLink->setText(QString::fromStdString(LoadString(ids::IDS_SITE_ADDRESS)));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 4, 1);
    layout->addWidget(programLine, 0, 1);
    layout->addWidget(platformLine, 1, 1);
    layout->addWidget(noticeLink, 2, 1);
    layout->addWidget(siteLink, 3, 1);
    layout->addWidget(buttons, 0, 2, 4, 1, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDialog::ProgramLine(const QString& productVersion)
{
    const std::string version = NormalizeNumberText(productVersion.toStdString());
    return tr("%1 %2 - Release: %3")
        .arg(QString::fromStdString(LoadString(ids::IDS_APP_TITLE)),
             QString::fromStdString(version), QString::fromLatin1(kBuildDate));
}

QString CAboutDialog::PlatformLine()
{
#if defined(_WIN32)
    return tr("for Windows");
#else
    return tr("for Linux (X11 desktops)");
#endif
}
