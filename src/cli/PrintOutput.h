#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

// Standard output, written in large blocks by a thread of its own, so that
// the copying into the system overlaps the reading of the log: a reader
// that closed the pipe ends the output quietly, any other failure is
// reported once by the caller.
class CPrintOutput
{
public:
    enum class EState { Open, Closed, Failed };

    explicit CPrintOutput(std::FILE* pStream);
    ~CPrintOutput();
    CPrintOutput(const CPrintOutput&) = delete;
    CPrintOutput& operator=(const CPrintOutput&) = delete;

    void Write(QByteArrayView bytes);
    // The line number as the gutter shows it, "%7u", then a TAB.
    void WriteLineNumber(int nNumber);
    // Hands what is buffered to the system, and waits until it has it all.
    void Flush();

    EState State() const { return m_eState; }
    // errno of the failure, when State() is Failed.
    int Error() const { return m_nError; }

private:
    // Gives the buffer to the writing thread, once it has written the one before.
    void HandOver();
    void WriteLoop();
    void WriteOut(const char* data, qsizetype nBytes);

    std::FILE* m_pStream;
    QByteArray m_buffer;   // filled by the caller, m_nBuffered bytes so far
    QByteArray m_writing;  // m_nWriting bytes written by the thread
    qsizetype m_nBuffered = 0;
    qsizetype m_nWriting = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bHanded = false;  // m_writing is the thread's until it clears this
    bool m_bQuit = false;
    std::atomic<EState> m_eState = EState::Open;
    std::atomic<int> m_nError = 0;
    std::thread m_writer;  // started last, once the rest is set
};
