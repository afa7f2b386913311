// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The user's runtime folder (XDG_RUNTIME_DIR) for sessions that do not set one.
#pragma once

#include <string>

// When XDG_RUNTIME_DIR is unset or empty (a root shell, su, ssh without a login session),
// creates or reuses the private folder runtime-UID in the temporary folder ($TMPDIR, else /tmp)
// and sets XDG_RUNTIME_DIR to it, so the toolkit finds a usable one and says nothing. The folder
// is taken only when it is a real folder (no link) owned by the user; its mode is made 0700.
// Returns the folder XDG_RUNTIME_DIR names afterwards, empty when it is still unset.
std::string EnsureRuntimeFolder();
