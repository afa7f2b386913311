// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main of the Windows widget tests: GoogleTest on a QApplication on the Windows platform.
#include <QApplication>

#include <gtest/gtest.h>

// Native windows, so the tests see what Win32 sees (system menus, window handles). Settings go
// to the registry of the test's Wine prefix, under the program's own key.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setOrganizationName(QStringLiteral("Tarvelsoft"));
    return RUN_ALL_TESTS();
}
