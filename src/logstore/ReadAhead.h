// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <mutex>
#include <thread>

class CLogFile;

// Reads the next block of a file on a thread of its own while the caller
// cuts the block before: reading and cutting overlap, so that a load goes
// at the speed of the slower of the two, not of both.
//
// One read at a time. The caller owns the file and the block it was given
// by Take() until its next Start(); the thread owns the other buffer from
// Start() until Take() returns (m_mutex and m_changed hand it over).
class CReadAhead
{
public:
    CReadAhead() = default;
    // Waits for a read under way and ends the thread.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // Starts reading up to nBytes at nOffset of file. Precondition: no read
    // is under way (each Start is followed by Take).
    void Start(CLogFile& file, qint64 nOffset, qint64 nBytes);
    // Waits for the read and gives what it read: valid until the next Start.
    QByteArrayView Take();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under m_mutex: the request, and whether it is done.
    CLogFile* m_pFile = nullptr;
    qint64 m_nOffset = 0;
    qint64 m_nBytes = 0;
    qint64 m_nRead = 0;
    bool m_bRequested = false;
    bool m_bDone = false;
    bool m_bQuit = false;
    // Filled by the thread, then given to the caller: they take turns.
    QByteArray m_buffers[2];
    int m_nFilling = 0;
    std::thread m_thread;
};
