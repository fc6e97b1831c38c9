#include "DesktopSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

CDesktopSession::~CDesktopSession()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
}

bool CDesktopSession::Start()
{
    // A display number of our own: two test runs may share the machine.
    for (int n = 90 + int(QCoreApplication::applicationPid() % 300); n < 990; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        m_strDisplay = QStringLiteral(":%1").arg(n);
        m_server.start(QStringLiteral("Xvfb"), {m_strDisplay, QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && m_server.state() == QProcess::Running) {
            if (Xdo({QStringLiteral("getdisplaygeometry")}) == QLatin1String("1280 800"))
                return true;
            QThread::msleep(100);
        }
    }
    return false;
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
