// SPDX-License-Identifier: MIT
#include "DesktopSession.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTest>

// Drives a private Xvfb server by running one short-lived client program per action. Start must
// succeed first: it stores the display name that Run puts into each command's environment, and the
// clicks, keys, window queries and screenshots all go through Run. No connection is kept between
// calls, so pointer position, held buttons and focus live in the server alone. Whatever needs a
// result polls with QTest::qWaitFor, which keeps this process's events running between tries.
CDesktopSession::~CDesktopSession()
{
    Stop();
}

void CDesktopSession::Stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
}

// Xvfb chooses a free display itself and says which once it accepts
// connections: no race with another server starting or shutting down.
// A server that ended, or that does not answer a client, is stopped.
bool CDesktopSession::Start()
{
    const auto ended = [this] { return m_server.state() == QProcess::NotRunning; };
    // The wait also ends early when the server dies, so ended() is asked again to tell that from
    // an answer.
    if (StartServer() && QTest::qWaitFor([&] { return ended() || Answers(); }, kAnswerTimeoutMs) && !ended())
        return true;
    Stop();
    return false;
}

bool CDesktopSession::StartServer()
{
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // Without -noreset the server starts over whenever its last client
    // leaves, as each xdotool call does before the program comes.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QElapsedTimer clock;
    clock.start();
    // Waits for a complete line, since a partial read of "12" could pass for display 1. The wait
    // goes in slices of at most 500 ms so that a server that exits is noticed before the 20
    // seconds are up.
    while (!m_server.canReadLine() && clock.elapsed() < 20000 && m_server.state() != QProcess::NotRunning)
        m_server.waitForReadyRead(500);
    bool bNumber = false;
    // After a timeout or an early exit the line is empty, toInt fails and bNumber stays false.
    const int nDisplay = m_server.readLine().trimmed().toInt(&bNumber);
    if (!bNumber)
        return false;
    m_strDisplay = QStringLiteral(":%1").arg(nDisplay);
    return true;
}

bool CDesktopSession::Answers() const
{
    return !Xdo({QStringLiteral("getdisplaygeometry")}).isEmpty();
}

QString CDesktopSession::Run(const QString& strProgram, const QStringList& args) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    // A command that cannot start, or prints nothing within 15 seconds, yields an empty string,
    // which callers take as "no" or "not yet". The exit code is not looked at.
    process.waitForFinished(15000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

qulonglong CDesktopSession::WaitForWindow(const QString& strNamePattern, int nTimeoutMs) const
{
    QString strIds;
    // The condition is tried before any waiting, so a timeout of 0 still looks once.
    const bool bShown = QTest::qWaitFor(
        [&] {
            strIds = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          strNamePattern});
            return !strIds.isEmpty();
        },
        nTimeoutMs);
    // Ids come one per line: "37\n41" gives 37.
    return bShown ? strIds.split(u'\n').constFirst().toULongLong() : 0;
}

bool CDesktopSession::WindowExists(const QString& strNamePattern) const
{
    return !Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), strNamePattern})
                .isEmpty();
}

QList<qulonglong> CDesktopSession::OtherWindows(qulonglong nExcept) const
{
    QList<qulonglong> windows;
    const QString strIds = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral(".")});
    // Windows 50 pixels wide or less are left out, as is one that vanished since the search: its
    // geometry comes back empty, with width 0.
    for (const QString& strId : strIds.split(u'\n', Qt::SkipEmptyParts))
        if (strId.toULongLong() != nExcept && WindowGeometry(strId.toULongLong()).width() > 50)
            windows.append(strId.toULongLong());
    return windows;
}

bool CDesktopSession::WaitForFocus(qulonglong nWindow, int nTimeoutMs) const
{
    const QString strWindow = QString::number(nWindow);
    return QTest::qWaitFor([&] { return Xdo({QStringLiteral("getwindowfocus")}) == strWindow; }, nTimeoutMs);
}

QRect CDesktopSession::WindowGeometry(qulonglong nWindow) const
{
    QRect rc;
    const QStringList lines =
        Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(nWindow)}).split(u'\n');
    // The lines may come in any order, because moving keeps the size and resizing keeps the
    // corner: X=10 then WIDTH=800 spans columns 10 to 809.
    for (const QString& line : lines) {
        const QString strKey = line.section(u'=', 0, 0);
        const int nValue = line.section(u'=', 1).toInt();
        if (strKey == QLatin1String("X"))
            rc.moveLeft(nValue);
        else if (strKey == QLatin1String("Y"))
            rc.moveTop(nValue);
        else if (strKey == QLatin1String("WIDTH"))
            rc.setWidth(nValue);
        else if (strKey == QLatin1String("HEIGHT"))
            rc.setHeight(nValue);
    }
    return rc;
}

void CDesktopSession::Click(const QPoint& ptScreen, int nButton) const
{
    MovePointer(ptScreen);
    Xdo({QStringLiteral("click"), QString::number(nButton)});
}

void CDesktopSession::Drag(const QPoint& ptFrom, const QPoint& ptTo) const
{
    MovePointer(ptFrom);
    // Press and release are separate commands; the server holds the button down while the pointer
    // moves between them.
    Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    MovePointer(ptTo);
    Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

QString CDesktopSession::Selection(const QString& strName) const
{
    return Run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), strName});
}

void CDesktopSession::PointAt(qulonglong nWindow) const
{
    MovePointer(WindowGeometry(nWindow).center());
}

// xdotool's own --sync waits for ever when the pointer is already there.
// A pointer that never gets there shows in what the step was to do.
void CDesktopSession::MovePointer(const QPoint& ptScreen) const
{
    const QString strX = QString::number(ptScreen.x());
    const QString strY = QString::number(ptScreen.y());
    Xdo({QStringLiteral("mousemove"), strX, strY});
    static_cast<void>(QTest::qWaitFor(
        [&] {
            const QStringList location = Xdo({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).split(u'\n');
            // Whole lines are compared, so X=50 does not pass for X=5.
            return location.contains(QStringLiteral("X=") + strX) && location.contains(QStringLiteral("Y=") + strY);
        },
        kPointerTimeoutMs));
}

void CDesktopSession::TypeText(const QString& strText) const
{
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), strText});
}

void CDesktopSession::Key(const QString& strKey) const
{
    Xdo({QStringLiteral("key"), strKey});
}

QImage CDesktopSession::Screenshot(const QString& strPath) const
{
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), strPath});
    // Run has waited for import to end, so the file can be read. RGB32 makes every pixel opaque
    // and directly comparable with qRgb values.
    return QImage(strPath).convertToFormat(QImage::Format_RGB32);
}
