// SPDX-License-Identifier: MIT
#pragma once

#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "ViewFixture.h"
#include "app/TarnwellDlg.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// What a dialog suite runs on: the settings in a folder of its own, its log
// files, a scripted prompter and the shown dialog. Suites derive from it.
class CDialogFixture
{
public:
    // Points the user settings at the fixture's folder.
    CDialogFixture();

    // A fresh prompter and a new shown dialog on it, in place of the last;
    // false when the window never got exposed.
    bool Start();
    // One more shown dialog on the same prompter and settings, as a new run
    // of the program.
    std::unique_ptr<CTarnwellDlg> NewDialog();
    // The dialog's settings, and the file they go to.
    static QSettings Settings();
    QString SettingsPath() const;

    CTestFiles m_files;
    // The dialog goes before the prompter it asks.
    std::unique_ptr<CScriptedPrompter> m_pPrompter;
    std::unique_ptr<CTarnwellDlg> m_pDlg;

private:
    QTemporaryDir m_settingsDir;
};
