// SPDX-License-Identifier: MIT
#pragma once

class QString;

// The services of the dialog that hosts the log view.
class CLogViewHost
{
public:
    virtual ~CLogViewHost() = default;

    // Puts the dialog's controls in the file-loaded state (true) or the
    // no-file state (false).
    virtual void ResetControls(bool bLoaded) = 0;

    // The log at strPath is read and shown: the controls of a loaded file
    // come on.
    virtual void LogLoaded(const QString& strPath) = 0;

    // Shows the text in the status line under the view.
    virtual void SetStatusText(const QString& strText) = 0;
    // Shows, right of the status line, that follow mode is off and how many
    // lines arrived meanwhile; an empty text clears it.
    virtual void SetFollowNotice(const QString& strText) = 0;

    // The search edit's text, and a text selected in the view put there.
    virtual QString SearchText() const = 0;
    virtual void SetSearchText(const QString& strText) = 0;

    // The position check box, and a 1-based position put in its edit.
    virtual bool IsPositionChecked() const = 0;
    virtual void SetPositionText(const QString& strText) = 0;

    // The search buttons follow the search text; returns whether it has
    // a character other than a space.
    virtual bool UpdateSearchControls() = 0;

    // The mark buttons are enabled exactly when nMarkCount is not 0.
    virtual void UpdateMarkControls(int nMarkCount) = 0;

    // A start marker was set: its show and remove buttons come on.
    virtual void EnableStartMarkerButtons() = 0;

    // The active filter's text.
    virtual QString FilterText() const = 0;
};
