// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The file walk's shared part.
#include "sysinfo/FileEnum.h"

CFileEnum::~CFileEnum() = default;
