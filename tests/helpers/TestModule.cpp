// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The library the module child loads, so that the tests know one module it must list.

extern "C" __attribute__((visibility("default"))) int KesTestModuleAnswer()
{
    return 42;
}
