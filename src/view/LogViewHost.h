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

    // Shows the text in the status line under the view.
    virtual void SetStatusText(const QString& strText) = 0;
};
