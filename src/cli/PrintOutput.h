#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdio>

// Standard output, written in large blocks: a reader that closed the pipe
// ends the output quietly, any other failure is reported once by the caller.
class CPrintOutput
{
public:
    enum class EState { Open, Closed, Failed };

    explicit CPrintOutput(std::FILE* pStream);

    void Write(QByteArrayView bytes);
    // The line number as the gutter shows it, "%7u", then a TAB.
    void WriteLineNumber(int nNumber);
    // Hands what is buffered to the system.
    void Flush();

    EState State() const { return m_eState; }
    // errno of the failure, when State() is Failed.
    int Error() const { return m_nError; }

private:
    void WriteOut(const char* data, qsizetype nBytes);

    std::FILE* m_pStream;
    QByteArray m_buffer;
    EState m_eState = EState::Open;
    int m_nError = 0;
};
