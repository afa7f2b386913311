// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The file walk of a build without a platform backend: no process has open files to show.
#include <cerrno>

#include "sysinfo/FileEnum.h"

namespace {

class CNullFileEnum final : public CFileEnum {
public:
    std::int32_t First(const ProcessKey&) override { return kNoFile; }
    std::int32_t Next() override { return kNoFile; }
    const OpenFileEntry& GetEntry() const override { return m_entry; }
    int LastError() const override { return ENOSYS; }

private:
    OpenFileEntry m_entry;
};

}  // namespace

CFileEnum& GetFileEnum()
{
    static CNullFileEnum instance;
    return instance;
}

bool HasOpenFileBackend()
{
    return false;
}
