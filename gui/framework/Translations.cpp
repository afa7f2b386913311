// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The translators of the program and of Qt, found by locale, and the string table's translation.
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "res/MenuTables.h"
#include "res/StringTable.h"

namespace {

// The installed translators; Qt keeps only pointers to them.
std::unique_ptr<QTranslator>& ProgramTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& QtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The first folder with a translation of that name for the default locale, installed.
std::unique_ptr<QTranslator> LoadFirst(const QString& name, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QLocale(), name, QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator.get()))
            return translator;
    }
    return nullptr;
}

void Replace(std::unique_ptr<QTranslator>& slot, std::unique_ptr<QTranslator> translator)
{
    if (slot)
        QCoreApplication::removeTranslator(slot.get());
    slot = std::move(translator);
}

}  // namespace

QStringList TranslationFolders()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList folders{
        QDir(exeDir).filePath(QStringLiteral("translations")),
        QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral("../share/kestrum/translations")))};
#ifdef KES_INSTALL_TRANSLATIONS_DIR
    const QString installed = QStringLiteral(KES_INSTALL_TRANSLATIONS_DIR);
    if (!folders.contains(QDir::cleanPath(installed)))
        folders.push_back(installed);
#endif
    return folders;
}

bool InstallTranslations(const QStringList& folders)
{
    Replace(ProgramTranslator(), nullptr);
    Replace(QtTranslator(), nullptr);
    Replace(ProgramTranslator(), LoadFirst(QStringLiteral("kestrum"), folders));
    // Qt's own texts (the buttons of its dialogs) come from Qt's installation on Linux and from
    // beside the program on Windows.
    Replace(QtTranslator(),
            LoadFirst(QStringLiteral("qtbase"),
                      QStringList{QLibraryInfo::path(QLibraryInfo::TranslationsPath)} + folders));
    if (ProgramTranslator())
        TranslateStrings([](const char* context, const char* source) {
            return QCoreApplication::translate(context, source).toStdString();
        });
    else
        TranslateStrings(nullptr);
    return ProgramTranslator() != nullptr;
}

QString TranslatedMenuText(const char* text)
{
    return QCoreApplication::translate(kMenusContext, text);
}
