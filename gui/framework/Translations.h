// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Loading the program's translation for the user's locale, and the translated menu texts.
#pragma once

#include <QString>
#include <QStringList>

// The folders a translation of the program ("kestrum_<locale>.qm") is looked for in, in this
// order: "translations" beside the executable (the build tree, the Windows layout), the data
// folder of an installation relative to the executable ("../share/kestrum/translations", so a
// staged or relocated installation finds its own), and that of the configured install prefix.
QStringList TranslationFolders();

// Installs the translation of the program for the default locale (QLocale(), from the
// environment unless set otherwise) from the first folder that has one, and Qt's own texts
// (qtbase) from Qt's translations folder or the same folders, replacing the ones an earlier call
// installed; then translates the string table once, so the texts cost nothing more afterwards.
// Without a translation everything stays in English. True when a translation of the program was
// installed. Call on the GUI thread before the windows are built.
bool InstallTranslations(const QStringList& folders = TranslationFolders());

// The text of a menu table's item in the user's language.
QString TranslatedMenuText(const char* text);
