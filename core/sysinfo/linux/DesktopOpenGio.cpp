// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Opening a file with the desktop's default application through GIO.
#include "sysinfo/Spawn.h"

#include <gio/gio.h>

bool OpenWithDefaultApplication(const std::string& path, std::string& reason)
{
    reason.clear();
    // The desktop's own rules (mimeapps.list, the registered desktop entries) pick the
    // application, and GIO starts it detached.
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    GError* error = nullptr;
    const gboolean started = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (started)
        return true;
    reason = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr)
        g_error_free(error);
    return false;
}
