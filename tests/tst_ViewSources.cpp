// SPDX-License-Identifier: MIT
#include "FilterFixtures.h"
#include "Gzip.h"
#include "TestFiles.h"
#include "ViewFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kInputEnded = QStringLiteral("Fin de l'entrée : suivi terminé");

// Writes pieces of bytes into a descriptor, each when the test says so,
// then closes it: the program at the other end of a pipe. A std::thread,
// whose join the thread sanitizer sees.
class CPipeWriter
{
public:
    explicit CPipeWriter(std::function<int()> open)
        : m_open(std::move(open))
    {
    }
    ~CPipeWriter()
    {
        Close();
        if (m_thread.joinable())
            m_thread.join();
    }

    void start() { m_thread = std::thread([this] { Run(); }); }
    void Send(const QByteArray& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_pieces.append(bytes);
    }
    void Close() { m_bClose = true; }

private:
    void Run()
    {
        const int nHandle = m_open();
        if (nHandle < 0)
            return;
        for (;;) {
            QByteArray bytes;
            {
                std::lock_guard lock(m_mutex);
                if (!m_pieces.isEmpty())
                    bytes = m_pieces.takeFirst();
            }
            if (bytes.isEmpty() && m_bClose)
                break;
            for (qsizetype nAt = 0; nAt < bytes.size();) {
                const ssize_t n = ::write(nHandle, bytes.constData() + nAt, std::size_t(bytes.size() - nAt));
                if (n <= 0)
                    break;
                nAt += n;
            }
            if (bytes.isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(nHandle);
    }

    std::function<int()> m_open;
    std::mutex m_mutex;
    QList<QByteArray> m_pieces;
    std::atomic_bool m_bClose = false;
    std::thread m_thread;
};

QStringList LineTexts(const CLogStore& store)
{
    QStringList lines;
    for (int nLine = 0; nLine < store.LineCount(); ++nLine)
        lines.append(store.LineText(nLine));
    return lines;
}

} // namespace

class TestViewSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void streamShownAsItComes_data();
    void streamShownAsItComes();
    void gzipShownAsTheFinishedFile();
    void brokenArchiveShowsWhatItHeld();
    void fullSpoolIsSaid();
    void leftOverSpoolsGo();

private:
    CTestFiles m_files;
};

// The writer stands for another program, which a pipe closed early ends;
// here it is a thread of the test, which a write into that pipe must not end.
void TestViewSources::initTestCase()
{
    std::signal(SIGPIPE, SIG_IGN);
}

void TestViewSources::streamShownAsItComes_data()
{
    QTest::addColumn<bool>("standardInput");
    QTest::newRow("FIFO") << false;
    QTest::newRow("standard input") << true;
}

// A FIFO, or standard input, is shown and followed as it comes, through a
// spool only its user can read, to its end: following then stops quietly,
// nothing is asked, and the spool goes with the log.
void TestViewSources::streamShownAsItComes()
{
    QFETCH(bool, standardInput);
    QString strSource = m_files.Path(QStringLiteral("fifo"));
    std::unique_ptr<CPipeWriter> pWriter;
    int nSavedInput = -1;
    if (standardInput) {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        nSavedInput = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        pWriter = std::make_unique<CPipeWriter>([nEnd = ends[1]] { return nEnd; });
        strSource = QStringLiteral("-");
    } else {
        QFile::remove(strSource);
        QCOMPARE(::mkfifo(QFile::encodeName(strSource).constData(), 0600), 0);
        pWriter = std::make_unique<CPipeWriter>(
            [strSource] { return ::open(QFile::encodeName(strSource).constData(), O_WRONLY | O_CLOEXEC); });
    }
    const auto restoreInput = qScopeGuard([nSavedInput] {
        if (nSavedInput >= 0) {
            ::dup2(nSavedInput, STDIN_FILENO);
            ::close(nSavedInput);
        }
    });
    pWriter->start();

    SViewFixture fixture;
    CLogView& view = fixture.view;
    QVERIFY(view.LoadLog(strSource));
    QVERIFY(WaitLoaded(view));
    QCOMPARE(fixture.host.m_loaded, QStringList{strSource});
    const QString strSpool = view.Store().Path();
    QCOMPARE(QFileInfo(strSpool).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    pWriter->Send(kThreeEntriesLog);
    QTRY_COMPARE_WITH_TIMEOUT(view.Store().LineCount(), 7, 10000);
    QVERIFY(view.IsFollowTimerActive());
    QVERIFY(view.m_nTopRow + view.Page() >= view.GetRowCount());
    pWriter->Send(ManyEntries(0, 3000) + "2021-02-01 last, no line feed");
    pWriter->Close();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.host.m_strFollowNotice, kInputEnded, 20000);
    QVERIFY(!view.IsFollowTimerActive());
    const QStringList expected = QString::fromUtf8(kThreeEntriesLog + ManyEntries(0, 3000)
                                                   + "2021-02-01 last, no line feed")
                                     .split(u'\n');
    QCOMPARE(LineTexts(view.Store()), expected);
    QCOMPARE(fixture.prompter.m_asked.size(), 0);

    view.CloseLog();
    QVERIFY(!QFileInfo::exists(strSpool));
}

// A gzip file is its text, finished: shown as that text in a file is once
// loaded, its last line without a line feed included, and not followed.
void TestViewSources::gzipShownAsTheFinishedFile()
{
    const QByteArray text = ManyEntries(0, 20000) + "2021-03-01 unfinished";
    SViewFixture plain;
    QVERIFY(LoadAndWait(plain.view, m_files.Write(QStringLiteral("plain.log"), text)));
    // The plain file is followed: its last line waits for its line feed.
    plain.view.Store().StoreUnfinishedLine();

    SViewFixture fixture;
    const QString strArchive = m_files.Write(QStringLiteral("app.log.1"), Gzip(text));
    QVERIFY(LoadAndWait(fixture.view, strArchive));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.view.IsFollowTimerActive(), 20000);
    QCOMPARE(LineTexts(fixture.view.Store()), LineTexts(plain.view.Store()));
    QCOMPARE(fixture.view.GetRowCount(), fixture.view.Store().LineCount());
    QCOMPARE(fixture.host.m_loaded, QStringList{strArchive});
    QCOMPARE(fixture.host.m_strStatus, QString());
    QCOMPARE(fixture.prompter.m_asked.size(), 0);
}

// A cut archive shows the lines that decompressed cleanly, then says why
// the rest is missing.
void TestViewSources::brokenArchiveShowsWhatItHeld()
{
    const QByteArray text = ManyEntries(0, 20000);
    const QByteArray archive = Gzip(text);
    const QString strArchive = m_files.Write(QStringLiteral("cut.log.gz"), archive.first(archive.size() / 2));
    SViewFixture fixture;
    QVERIFY(LoadAndWait(fixture.view, strArchive));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.view.IsFollowTimerActive(), 20000);
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QCOMPARE(fixture.prompter.m_asked[0].strKind, QStringLiteral("error"));
    QCOMPARE(fixture.prompter.m_asked[0].strText,
             QStringLiteral("Archive compressée tronquée ou corrompue : la suite est perdue\n") + strArchive);
    const CLogStore& store = fixture.view.Store();
    QVERIFY(store.LineCount() > 1000);
    const QStringList expected = QString::fromUtf8(text).split(u'\n');
    // All but the last line, which may have been cut, are the text's own.
    const QStringList shown = LineTexts(store);
    QCOMPARE(shown.first(shown.size() - 1), expected.first(shown.size() - 1));
}

// A spool that cannot grow (the file size limit here, as a full disk would
// be) says so with the system's reason; what it held stays shown.
void TestViewSources::fullSpoolIsSaid()
{
    // More than the spool, the pipe and a read hold: the writer is still
    // writing when the program stops reading.
    const QByteArray input = ManyEntries(0, 150000);
    const QString strFifo = m_files.Path(QStringLiteral("full-fifo"));
    QFile::remove(strFifo);
    QCOMPARE(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    CPipeWriter writer([strFifo] { return ::open(QFile::encodeName(strFifo).constData(), O_WRONLY | O_CLOEXEC); });
    writer.Send(input);
    writer.Close();

    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = 1 << 20;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto restore = qScopeGuard([&saved, oldHandler] {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    });

    SViewFixture fixture;
    writer.start();
    QVERIFY(LoadAndWait(fixture.view, strFifo));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.view.IsFollowTimerActive(), 20000);
    QCOMPARE(fixture.prompter.m_asked.size(), 1);
    QCOMPARE(fixture.prompter.m_asked[0].strText, QStringLiteral("Impossible de garder une copie de l'entrée\n")
                                                      + strFifo + QStringLiteral(" : ")
                                                      + QString::fromLocal8Bit(std::strerror(EFBIG)));
    const CLogStore& store = fixture.view.Store();
    QVERIFY(store.LineCount() > 1000);
    // The limit, and the line feed that ends the last line kept.
    QVERIFY(store.ReadOffset() <= (1 << 20) + 1);
    QVERIFY(input.startsWith(QStringList(LineTexts(store).first(store.LineCount() - 1)).join(u'\n').toUtf8()));
}

// The spool of a program that was killed goes when the next is made; that
// of a program still running stays.
void TestViewSources::leftOverSpoolsGo()
{
    const pid_t nDead = ::fork();
    if (nDead == 0)
        ::_exit(0);
    QVERIFY(nDead > 0);
    QCOMPARE(::waitpid(nDead, nullptr, 0), nDead);
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(QDir().mkpath(strFolder));
    const QString strDead = strFolder + QStringLiteral("/spool-%1-Ab12Cd").arg(nDead);
    const QString strAlive = strFolder + QStringLiteral("/spool-%1-Ab12Cd").arg(::getpid());
    for (const QString& strPath : {strDead, strAlive}) {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto removeAlive = qScopeGuard([strAlive] { QFile::remove(strAlive); });

    const QString strFifo = m_files.Path(QStringLiteral("next-fifo"));
    QFile::remove(strFifo);
    QCOMPARE(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    CPipeWriter writer([strFifo] { return ::open(QFile::encodeName(strFifo).constData(), O_WRONLY | O_CLOEXEC); });
    writer.Close();
    writer.start();
    SViewFixture fixture;
    QVERIFY(LoadAndWait(fixture.view, strFifo));
    QVERIFY(!QFileInfo::exists(strDead));
    QVERIFY(QFileInfo::exists(strAlive));
}

QTEST_MAIN(TestViewSources)
#include "tst_ViewSources.moc"
