// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The maker's web, forum and mail addresses, notice and author name, as string literals.
#pragma once

// The maker's addresses, in one place. They stay under the reserved .example domain until the
// real ones exist.
#define KES_SITE_ADDRESS "www.kestrum.example"
#define KES_SUPPORT_URL "http://www.kestrum.example/support.shtml"
#define KES_FORUM_URL "http://forum.kestrum.example/"
#define KES_MAIL_ADDRESS "support@kestrum.example"
#define KES_NOTICE_TEXT "Copyright (C) 2004-2026 "
#define KES_AUTHORS_NAME "Tarvelsoft"
