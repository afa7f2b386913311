// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// Version information as the list's tips ask for it: reading dpkg's database once, then one
// file's information with the index ready (the cost of a tip over a row).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "sysinfo/FileVersionInfo.h"
#include "sysinfo/linux/DebianPackageDb.h"

namespace {

void BM_PackageIndexBuild(benchmark::State& state)
{
    for (auto _ : state) {
        CDebianPackageDb db("/var/lib/dpkg");
        DebianPackage package;
        benchmark::DoNotOptimize(db.FindOwner("/usr/bin/bash", package));
    }
}
BENCHMARK(BM_PackageIndexBuild)->Unit(benchmark::kMillisecond);

void BM_PackageLookup(benchmark::State& state)
{
    CDebianPackageDb& db = GetDebianPackageDb();
    DebianPackage package;
    db.FindOwner("/usr/bin/bash", package);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.FindOwner("/usr/bin/bash", package));
}
BENCHMARK(BM_PackageLookup)->Unit(benchmark::kMicrosecond);

void BM_VersionTip(benchmark::State& state)
{
    GetVersionTipText("/usr/bin/bash");
    for (auto _ : state)
        benchmark::DoNotOptimize(GetVersionTipText("/usr/bin/bash", PackageIndexWait::NoWait));
}
BENCHMARK(BM_VersionTip)->Unit(benchmark::kMicrosecond);

}
