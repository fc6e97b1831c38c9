// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <random>
#include <string>

// Writes a plausible application log, the same bytes for the same seed:
// timestamped entries (about 30 % with indented continuation lines), session
// markers now and then, a little non-ASCII text, and known words for
// searches to find: "request" in about a fifth of the lines, "zebrafish" in
// about one line in 100 000. Lines average about 100 bytes and end with LF.
class CLogGenerator
{
public:
    explicit CLogGenerator(quint64 nSeed = 1);

    // Appends the next entry, or a pair of session markers, as whole lines.
    void AppendEntry(std::string& out);

    // Writes about nBytes of log to strPath, replacing it only once the
    // whole log is written. False on a write error.
    bool WriteFile(const QString& strPath, qint64 nBytes);

private:
    // Words that searches look for, drawn for each line.
    struct SSpecialWords
    {
        bool bRequest = false;
        bool bRare = false;
        bool bNonAscii = false;

        bool Any() const { return bRequest || bRare || bNonAscii; }
    };

    quint64 Pick(quint64 nCount);  // uniform in [0, nCount)
    bool Chance(double dProbability);
    template <std::size_t N>
    const char* PickFrom(const char* const (&choices)[N]) { return choices[Pick(N)]; }

    SSpecialWords DrawSpecialWords();
    const char* TakeSpecialWord(SSpecialWords& special);
    void AppendSessionMarkers(std::string& out);
    void AppendTime(std::string& out, bool bMillis) const;
    void AppendFirstLine(std::string& out);
    void AppendContinuationLine(std::string& out);
    void AppendWord(std::string& out);
    void AppendMessage(std::string& out, std::size_t nLength, SSpecialWords special);

    std::mt19937_64 m_rng;
    qint64 m_nMillis;  // time of the last entry, since the epoch
    qint64 m_nLines = 0;
    qint64 m_nNextSession = 0;
};
