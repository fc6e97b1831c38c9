#include "DesktopSession.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

CDesktopSession::~CDesktopSession()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
}

// Xvfb chooses a free display itself and says which once it accepts
// connections: no race with another server starting or shutting down.
bool CDesktopSession::Start()
{
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    QElapsedTimer clock;
    clock.start();
    while (!m_server.canReadLine() && clock.elapsed() < 20000 && m_server.state() != QProcess::NotRunning)
        m_server.waitForReadyRead(500);
    bool bNumber = false;
    const int nDisplay = m_server.readLine().trimmed().toInt(&bNumber);
    if (!bNumber)
        return false;
    m_strDisplay = QStringLiteral(":%1").arg(nDisplay);
    return true;
}

QString CDesktopSession::Run(const QString& strProgram, const QStringList& args) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    process.waitForFinished(15000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

qulonglong CDesktopSession::WaitForWindow(const QString& strNamePattern, int nTimeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QString strIds = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), strNamePattern});
        if (!strIds.isEmpty())
            return strIds.split(u'\n').constFirst().toULongLong();
        QThread::msleep(100);
    } while (clock.elapsed() < nTimeoutMs);
    return 0;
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
    for (const QString& strId : strIds.split(u'\n', Qt::SkipEmptyParts))
        if (strId.toULongLong() != nExcept && WindowGeometry(strId.toULongLong()).width() > 50)
            windows.append(strId.toULongLong());
    return windows;
}

QRect CDesktopSession::WindowGeometry(qulonglong nWindow) const
{
    QRect rc;
    const QStringList lines =
        Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(nWindow)}).split(u'\n');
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
    Xdo({QStringLiteral("mousemove"), QString::number(ptScreen.x()), QString::number(ptScreen.y()),
         QStringLiteral("click"), QString::number(nButton)});
    QThread::msleep(150);
}

void CDesktopSession::PointAt(qulonglong nWindow) const
{
    const QPoint pt = WindowGeometry(nWindow).center();
    Xdo({QStringLiteral("mousemove"), QString::number(pt.x()), QString::number(pt.y())});
    QThread::msleep(150);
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
    return QImage(strPath).convertToFormat(QImage::Format_RGB32);
}
