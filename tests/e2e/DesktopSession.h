// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// A private X server with the program in it, driven as a user drives it:
// xdotool moves the pointer, clicks and types, ImageMagick's import takes
// screenshots of the whole screen.
class CDesktopSession
{
public:
    ~CDesktopSession();

    // Starts Xvfb on a free display and waits until it answers a client;
    // false, with no server left, when it does not.
    bool Start();
    // Ends the X server, if it runs; Start may follow.
    void Stop();
    QString Display() const { return m_strDisplay; }

    // Runs a command against the display and returns its standard output.
    QString Run(const QString& strProgram, const QStringList& args) const;
    QString Xdo(const QStringList& args) const { return Run(QStringLiteral("xdotool"), args); }

    // The first visible window whose name matches the pattern, waiting up
    // to nTimeoutMs; 0 when none shows.
    qulonglong WaitForWindow(const QString& strNamePattern, int nTimeoutMs) const;
    bool WindowExists(const QString& strNamePattern) const;
    // Visible windows other than nExcept, such as a dialog it opened.
    QList<qulonglong> OtherWindows(qulonglong nExcept) const;
    QRect WindowGeometry(qulonglong nWindow) const;
    // Waits up to nTimeoutMs until the window has the keyboard focus, which
    // the program gives a dialog it shows; false when it does not get it.
    bool WaitForFocus(qulonglong nWindow, int nTimeoutMs) const;

    // The pointer is where it was sent before these return: what comes next
    // goes where it points.
    void Click(const QPoint& ptScreen, int nButton = 1) const;
    // Left button down at ptFrom, up at ptTo.
    void Drag(const QPoint& ptFrom, const QPoint& ptTo) const;
    // What another X client reads of a selection ("primary", "clipboard").
    QString Selection(const QString& strName) const;
    // Without a window manager the keyboard goes where the pointer is.
    void PointAt(qulonglong nWindow) const;
    void TypeText(const QString& strText) const;
    void Key(const QString& strKey) const;

    QImage Screenshot(const QString& strPath) const;

private:
    static constexpr int kPointerTimeoutMs = 10000;
    static constexpr int kAnswerTimeoutMs = 10000;
    // Starts Xvfb and reads the display it chose; false when it names none.
    bool StartServer();
    // Whether a client gets an answer from the display.
    bool Answers() const;
    void MovePointer(const QPoint& ptScreen) const;

    QString m_strDisplay;
    QProcess m_server;
};
