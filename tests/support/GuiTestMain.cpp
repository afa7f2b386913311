// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The main of the widget test executables: GoogleTest on a QApplication.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // Also when CTest lists the tests, which runs without the test's environment.
    // Tests of the x11 label ask for xcb; without an X server they run offscreen and skip.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
        (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Settings written by a test land in a folder of its own, never in the user's. Set before
    // anything asks Qt for the configuration folder, which it remembers.
    QTemporaryDir configHome;
    if (!configHome.isValid()) {
        std::fprintf(stderr, "cannot create a temporary configuration folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
