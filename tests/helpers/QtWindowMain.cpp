// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A plain Qt window the tests start where a real toolkit's behaviour matters: it shows one
// widget, writes "ready" and a line end to stdout once the event loop runs, and idles.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("kes-qtwindow"));
    window.resize(240, 120);
    window.show();
    QTimer::singleShot(0, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    return app.exec();
}
