// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The program in the user's language: a German translation in the main window's menus, status
// bar and filter and in the About box, English without one, and the translation template.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <set>

#include "AboutDialog.h"
#include "KesDoc.h"
#include "MainFrame.h"
#include "ProcessFilterEdit.h"
#include "ProcessView.h"
#include "Settings.h"
#include "Translations.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"

// Runs the program's texts under a chosen locale and checks what the windows and tables give back,
// then checks the translation template against those tables. The fixture's tests set the default
// QLocale, call InstallTranslations and only then open a frame. Both the locale and the installed
// translations are shared by the whole process, so TearDown puts them back. The template tests
// need no window: they read the XML into sets of source texts per context and compare these with
// the string and menu tables.
int qInitResources_kestrum();

namespace {

// Stands in for the application as the frame's command target; it answers false to every query, so
// no command is handled here.
class NoApplication : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};

// The texts of the first popup of the menu bar: its title and its items.
QStringList FileMenuTexts(CMainFrame& frame)
{
    const QList<QAction*> popups = frame.menuBar()->actions();
    // An empty list stands for a missing first popup, so callers check the size before they index.
    if (popups.isEmpty() || !popups.front()->menu())
        return {};
    // The title is entry 0 and the first item entry 1. Separators are not skipped, so later
    // positions follow the menu's actions.
    QStringList texts{popups.front()->text()};
    for (QAction* a : popups.front()->menu()->actions())
        texts.push_back(a->text());
    return texts;
}

struct TranslationsFixture : ::testing::Test {
    // A default-constructed QLocale copies the current default, and the fixture is built before
    // the test body changes it.
    QLocale saved;
    // The frame is built on these two members. It is a local of the test body and so is destroyed
    // before them.
    CKesDoc document;
    NoApplication application;

    void SetUp() override
    {
        qInitResources_kestrum();
        FlushSettings();
        // Without this a bar layout saved by an earlier run would still be stored when the frame
        // opens. The temporary QSettings writes the removal out when it is destroyed at the end of
        // the statement.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvelsoft"),
                  QStringLiteral("Kestrum"))
            .remove(QStringLiteral("BarState"));
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        // No folders means nothing to load, so the next test does not start with German texts.
        InstallTranslations(QStringList{});
    }
    std::unique_ptr<CMainFrame> OpenFrame()
    {
        auto frame = std::make_unique<CMainFrame>(document, application);
        frame->resize(900, 600);
        frame->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // the frame.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QApplication::processEvents();
        return frame;
    }
};

TEST_F(TranslationsFixture, GermanLocaleShowsTheTranslatedTexts)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(InstallTranslations({QStringLiteral(KES_TEST_TRANSLATIONS_DIR)}));

    std::unique_ptr<CMainFrame> frame = OpenFrame();
    // The menu tables' texts.
    const QStringList file = FileMenuTexts(*frame);
    ASSERT_GE(file.size(), 2);
    EXPECT_EQ(file[0].toStdString(), "&Datei");
    // Label and shortcut are one string split by a tab. Only the label differs from the English
    // "Refresh\tCtrl+N", whereas the filter's shortcut is part of its sentence and becomes Strg+L.
    EXPECT_EQ(file[1].toStdString(), "Aktualisieren\tCtrl+N");
    // A text of the string table.
    auto* filter = frame->findChild<CProcessFilterEdit*>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->placeholderText().toStdString(), "Filtern (Strg+L)");
    // A window's own text.
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "Bereit");
    // A text without a translation stays as it is.
    EXPECT_EQ(frame->menuBar()->actions().value(1)->text().toStdString(), "&Edit");
    // A format whose translation asks for a text where a number is passed keeps its own.
    EXPECT_EQ(LoadString(ids::IDS_PROCESS_COUNT), "%d processes");
    // This translation keeps %d for its numbers, so it is used, unlike the one above.
    EXPECT_EQ(LoadString(ids::IDS_PROCESS_COUNT_FILTERED), "%d von %d Prozessen");

    CAboutDialog about(QStringLiteral("5, 2, 5, 459"));
    // toStdString gives UTF-8, so the literal must be compiled as UTF-8 too for the Ü to match.
    EXPECT_EQ(about.windowTitle().toStdString(), "Über Kestrum");
}

TEST_F(TranslationsFixture, LocaleWithoutTranslationStaysEnglish)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The folder is the same as in the German test, so the false result comes from the locale
    // alone.
    EXPECT_FALSE(InstallTranslations({QStringLiteral(KES_TEST_TRANSLATIONS_DIR)}));
    std::unique_ptr<CMainFrame> frame = OpenFrame();
    const QStringList file = FileMenuTexts(*frame);
    ASSERT_GE(file.size(), 2);
    EXPECT_EQ(file[0].toStdString(), "&File");
    EXPECT_EQ(file[1].toStdString(), "Refresh\tCtrl+N");
    EXPECT_EQ(frame->findChild<CProcessFilterEdit*>()->placeholderText().toStdString(),
              "Filter (Ctrl+L)");
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "Ready");
}

TEST_F(TranslationsFixture, GermanThenEnglishAgain)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(InstallTranslations({QStringLiteral(KES_TEST_TRANSLATIONS_DIR)}));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The failed install must also drop the German texts loaded before it; otherwise the lines
    // below would give "Filtern (Strg+L)" and "&Datei".
    EXPECT_FALSE(InstallTranslations({QStringLiteral(KES_TEST_TRANSLATIONS_DIR)}));
    EXPECT_EQ(LoadString(ids::IDS_FILTER_PLACEHOLDER), "Filter (Ctrl+L)");
    EXPECT_EQ(TranslatedMenuText("&File").toStdString(), "&File");
}

TEST(TranslationFolders, BesideTheProgramThenItsInstalledDataFolder)
{
    const QDir exe(QCoreApplication::applicationDirPath());
    const QStringList folders = TranslationFolders();
    // More folders may follow; only the first two and their order are fixed here.
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders[0].toStdString(), exe.filePath(QStringLiteral("translations")).toStdString());
    // The paths are compared as strings, so the ".." must be resolved: for a program in /opt/k/bin
    // the folder is /opt/k/share/kestrum/translations.
    EXPECT_EQ(folders[1].toStdString(),
              QDir::cleanPath(exe.filePath(QStringLiteral("../share/kestrum/translations")))
                  .toStdString());
}

// The template: every context with its source texts.
std::map<QString, std::set<QString>> ReadTemplate(const QString& path)
{
    std::map<QString, std::set<QString>> contexts;
    QFile file(path);
    // An unreadable file gives an empty map, which the caller's check for "Strings" then reports.
    if (!file.open(QIODevice::ReadOnly))
        return contexts;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A source text is filed under the last name read, so each context's name element must
        // come before its messages. Repeated texts merge in the set.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            contexts[context].insert(xml.readElementText());
    }
    // atEnd is also true after a parse error, so a broken file ends the loop quietly and only this
    // check tells it from a complete one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return contexts;
}

void CollectMenuTexts(const std::vector<MenuItem>& items, std::set<QString>& texts)
{
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Separator)
            continue;
        // Tests the first character, so text must not be null. An item with empty text is left
        // out, but its sub-items are still collected.
        if (*item.text)
            texts.insert(QString::fromUtf8(item.text));
        CollectMenuTexts(item.items, texts);
    }
}

TEST(TranslationTemplate, HoldsTheTablesAndTheWindowsTexts)
{
    const auto contexts = ReadTemplate(QStringLiteral(KES_TRANSLATION_TEMPLATE));
    ASSERT_TRUE(contexts.count(QStringLiteral("Strings")));
    ASSERT_TRUE(contexts.count(QStringLiteral("Menus")));
    const std::set<QString>& strings = contexts.at(QStringLiteral("Strings"));
    // Names, addresses and the document template are no language.
    const std::set<std::uint32_t> untranslated = {ids::IDS_MAIN_DOC_TEMPLATE, ids::IDS_NOTICE_TEXT,
                                                  ids::IDS_AUTHORS_NAME, ids::IDS_SITE_ADDRESS};
    // Checks one direction only: extra texts in the template go unnoticed. EXPECT lets the loop go
    // on and name each missing string.
    for (const StringSource& s : StringSources()) {
        if (!untranslated.count(s.id)) {
            EXPECT_TRUE(strings.count(QString::fromUtf8(s.source))) << s.id << " " << s.source;
        }
    }
    std::set<QString> menuTexts;
    // A menu whose texts are in the template must be listed here, or the comparison below fails on
    // the surplus.
    for (std::uint32_t id : {128u, 136u, 137u, 142u, 143u, 144u, 145u, 146u, 147u}) {
        const Menu* menu = FindMenu(id);
        ASSERT_NE(menu, nullptr) << id;
        for (const MenuItem& popup : menu->popups) {
            if (*popup.text)
                menuTexts.insert(QString::fromUtf8(popup.text));
            CollectMenuTexts(popup.items, menuTexts);
        }
    }
    // Guards the comparison that follows, since two empty sets would be equal as well.
    EXPECT_GT(menuTexts.size(), 40u);
    // Equal both ways: a menu text missing from the template fails, and so does one left there
    // after its item is gone.
    EXPECT_EQ(menuTexts, contexts.at(QStringLiteral("Menus")));
    // The windows' own texts under their classes.
    const std::map<QString, QString> windowTexts = {
        {QStringLiteral("CMainFrame"), QStringLiteral("Ready")},
        {QStringLiteral("CAboutDialog"), QStringLiteral("About Kestrum")},
        {QStringLiteral("CKillDialog"), QStringLiteral("Wait process termination")},
        {QStringLiteral("CCreateProcessDialog"), QStringLiteral("Run the File as a Program")},
        {QStringLiteral("CViewersDialog"), QStringLiteral("Application Path")},
    };
    for (const auto& [context, text] : windowTexts) {
        // at() throws for an unknown context, so its presence is asserted first.
        ASSERT_TRUE(contexts.count(context)) << context.toStdString();
        EXPECT_TRUE(contexts.at(context).count(text)) << text.toStdString();
    }
}

}  // namespace
