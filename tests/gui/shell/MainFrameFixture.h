// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// A main window of its own for a test: the document, no application behind it, the bars in
// their default places, shown, active and filled once.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTest>

#include <memory>

#include "KesDoc.h"
#include "MainFrame.h"
#include "ProcessView.h"
#include "Settings.h"

int qInitResources_kestrum();

class NoApplication : public CCommandTarget {
public:
    bool QueryCommand(cmd::Id, CCmdUI&) override { return false; }
    void RunCommand(cmd::Id) override {}
};

struct MainFrameFixture : ::testing::Test {
    CKesDoc document;
    NoApplication application;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override
    {
        qInitResources_kestrum();
        FlushSettings();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvelsoft"),
                  QStringLiteral("Kestrum"))
            .remove(QStringLiteral("BarState"));
        frame = std::make_unique<CMainFrame>(document, application);
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->FindProcessView()->InitialUpdate();
        QApplication::processEvents();
    }
};
