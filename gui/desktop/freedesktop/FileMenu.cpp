// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A file's context menu through GIO (applications for its MIME type) and the file manager's D-Bus.
#include "FileMenu.h"

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include "FileProperties.h"
#include "GuiUtil.h"
#include "res/StringTable.h"

namespace {

// Builds and runs a file's context menu. BuildShellFileMenu makes the path absolute, asks GIO for
// its content type and creates items whose slots capture what they need by value, so an item acts
// on what was found when the menu was built. Opening goes through LaunchWith, with Qt's desktop
// services as the fallback for the default application. GIO objects are counted by hand: a
// reference obtained in a function is dropped there, except those the Open With actions hold.
QString Text(std::uint32_t id)
{
    return QString::fromStdString(LoadString(id));
}

// Starts an application on one file, detached; GIO runs the entry's own command line with the
// file as its argument, no shell involved.
bool LaunchWith(GAppInfo* app, const QString& path)
{
    GFile* file = g_file_new_for_path(path.toUtf8().constData());
    // A one-element list on the stack: data is the file, next and prev are null. GIO only reads it
    // during the call, so the list itself needs no freeing.
    GList files{file, nullptr, nullptr};
    GError* error = nullptr;
    const bool ok = g_app_info_launch(app, &files, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return ok;
}

// Takes the first of the icon's names that the current theme has. An application whose icon is an
// image file rather than a theme name gets a null icon, so its item has no picture.
QIcon AppIcon(GAppInfo* app)
{
    GIcon* icon = g_app_info_get_icon(app);
    if (icon && G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        for (; names && *names; ++names) {
            const QIcon q = QIcon::fromTheme(QString::fromUtf8(*names));
            if (!q.isNull())
                return q;
        }
    }
    return {};
}

// The file's content type as GIO sees it (from its name and first bytes).
QByteArray ContentType(const QString& path)
{
    GFile* file = g_file_new_for_path(path.toUtf8().constData());
    // No error is asked for: a failed query shows only as a null info and leaves the type empty,
    // which later disables Open With and sends Open to Qt.
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    QByteArray type;
    if (info) {
        // The string belongs to info, so it is copied before info is released.
        if (const char* t = g_file_info_get_content_type(info))
            type = t;
        g_object_unref(info);
    }
    g_object_unref(file);
    return type;
}

void OpenDefault(const QString& path, const QByteArray& type)
{
    GAppInfo* app =
        type.isEmpty() ? nullptr : g_app_info_get_default_for_type(type.constData(), FALSE);
    if (app) {
        const bool ok = LaunchWith(app, path);
        g_object_unref(app);
        if (ok)
            return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace

bool OpenContainingFolder(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Blocks the caller for up to 3000 ms. A timeout or a missing service comes back as an
        // error message, not a reply, and leads to opening the folder instead.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

QMenu* BuildShellFileMenu(QWidget* owner, const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    if (!info.exists())
        return nullptr;
    const QString full = info.absoluteFilePath();
    const QByteArray type = ContentType(full);

    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("ShellFileMenu"));
    QAction* open = menu->addAction(Text(ids::IDS_FILE_MENU_OPEN));
    open->setObjectName(QStringLiteral("open"));
    QObject::connect(open, &QAction::triggered, menu, [full, type] { OpenDefault(full, type); });

    QMenu* with = menu->addMenu(Text(ids::IDS_FILE_MENU_OPEN_WITH));
    with->setObjectName(QStringLiteral("openWith"));
    GList* apps = type.isEmpty() ? nullptr : g_app_info_get_all_for_type(type.constData());
    for (GList* l = apps; l; l = l->next) {
        GAppInfo* app = G_APP_INFO(l->data);
        if (!g_app_info_should_show(app))
            continue;
        QAction* a = with->addAction(AppIcon(app), QString::fromUtf8(g_app_info_get_name(app)));
        // The list's own references are dropped once the loop is over, so each action takes one
        // for its application.
        GAppInfo* held = G_APP_INFO(g_object_ref(app));
        QObject::connect(a, &QAction::triggered, menu, [held, full] { LaunchWith(held, full); });
        // Released when the action is destroyed rather than when it is triggered, since an item
        // may run more than once or not at all.
        QObject::connect(a, &QObject::destroyed, [held] { g_object_unref(held); });
    }
    g_list_free_full(apps, g_object_unref);
    // An empty submenu is greyed out: the type is unknown, or no application for it wants to be
    // shown.
    with->setEnabled(!with->actions().isEmpty());

    QAction* folder = menu->addAction(Text(ids::IDS_FILE_MENU_OPEN_FOLDER));
    folder->setObjectName(QStringLiteral("openFolder"));
    QObject::connect(folder, &QAction::triggered, menu, [full] { OpenContainingFolder(full); });
    menu->addSeparator();
    QAction* copy = menu->addAction(Text(ids::IDS_FILE_MENU_COPY_PATH));
    copy->setObjectName(QStringLiteral("copyPath"));
    QObject::connect(copy, &QAction::triggered, menu, [full] {
        if (!SetClipboardText(full))
            MessageBeep();
    });
    QAction* props = menu->addAction(Text(ids::IDS_FILE_MENU_PROPERTIES));
    props->setObjectName(QStringLiteral("properties"));
    QObject::connect(props, &QAction::triggered, menu,
                     [full, owner] { ShowFileProperties(full, owner); });
    return menu;
}

void ShowShellFileMenu(QWidget* owner, const QString& path, QPoint globalPos)
{
    QMenu* menu = BuildShellFileMenu(owner, path);
    if (!menu)
        return;
    // exec() runs its own event loop and returns after the menu has closed and the chosen item's
    // slot has run, so the menu can be deleted next.
    menu->exec(globalPos);
    delete menu;
}
