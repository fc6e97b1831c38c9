// SPDX-License-Identifier: MIT
#include "LogGenerator.h"

#include <QSaveFile>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

// Repeats weight the draw.
const char* const kLevels[] = {"DEBUG", "DEBUG", "INFO ", "INFO ", "INFO ", "INFO ", "WARN ", "ERROR"};
// A trailing '-' takes a number, as in a thread pool.
const char* const kThreads[] = {"main", "worker-", "worker-", "http-exec-", "http-exec-", "scheduler-", "db-pool-"};
// Each name needs its dot: AppendContinuationLine takes the part after it as the source file's
// name.
const char* const kClasses[] = {
    "http.Dispatcher", "db.ConnectionPool", "auth.TokenService", "order.OrderService",
    "cache.CacheManager", "mail.Mailer", "sched.JobRunner", "core.Config",
};
const char* const kMethods[] = {"handle", "invoke", "run", "execute", "lookup", "process", "apply", "call", "load"};
// Neither "request" nor "zebrafish" may be added here, or their share of the lines would no longer
// be what DrawSpecialWords sets.
const char* const kWords[] = {
    "connection", "timeout", "user", "session", "cache", "miss", "hit", "order", "payment",
    "processed", "started", "completed", "failed", "retrying", "queue", "message", "sent",
    "received", "handler", "response", "status", "invalid", "token", "expired", "loaded",
    "config", "from", "to", "for", "with", "after", "the", "a", "on", "in", "of", "database",
    "transaction", "committed", "rolled", "back", "job", "scheduled", "pool", "size", "limit",
    "exceeded", "client", "server", "closed", "file", "written", "bytes", "records", "batch",
    "index", "updated", "account", "lookup", "slow", "query",
};
// UTF-8, as the source file is.
const char* const kNonAscii[] = {"café", "Müller", "naïve", "Größe", "日本", "→", "Zürich", "señal", "東京", "½"};

} // namespace

CLogGenerator::CLogGenerator(quint64 nSeed)
    : m_rng(nSeed)
{
    using namespace std::chrono;
    // A fixed start, not the current time, since the time stamps are part of the bytes that a seed
    // must reproduce.
    const sys_time<milliseconds> start = sys_days(2021y / March / 14) + 10h;
    m_nMillis = start.time_since_epoch().count();
}

// Plain modulo and bit arithmetic rather than std distributions, whose
// results differ between standard libraries: a seed gives the same log
// everywhere.
quint64 CLogGenerator::Pick(quint64 nCount)
{
    // nCount must not be 0.
    return m_rng() % nCount;
}

bool CLogGenerator::Chance(double dProbability)
{
    // The top 53 bits, as many as a double holds exactly, scaled to [0, 1). A probability of 0
    // therefore never passes and 1 always does.
    return double(m_rng() >> 11) * 0x1.0p-53 < dProbability;
}

void CLogGenerator::AppendEntry(std::string& out)
{
    // m_nNextSession starts at 0, so the first call writes the opening marker. Sessions change
    // only between entries, never inside one.
    if (m_nLines >= m_nNextSession) {
        AppendSessionMarkers(out);
        return;
    }
    // 0 to 39 ms later, so neighbouring entries can share a time stamp but never go backwards.
    m_nMillis += qint64(Pick(40));
    AppendFirstLine(out);
    if (Chance(0.3)) {
        for (quint64 n = 1 + Pick(6); n > 0; --n)
            AppendContinuationLine(out);
    }
}

bool CLogGenerator::WriteFile(const QString& strPath, qint64 nBytes)
{
    // Written in large blocks, to keep system calls few without ever
    // holding the log in memory.
    constexpr std::size_t kBlock = 8 << 20;
    // QSaveFile writes to a temporary file that commit() puts in place; returning early on an
    // error leaves a previous file at strPath as it was.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    std::string block;
    // The extra 64 KiB takes the entry that crosses kBlock without growing the string.
    block.reserve(kBlock + (1 << 16));
    for (qint64 nLeft = nBytes; nLeft > 0;) {
        AppendEntry(block);
        // The second test writes out the last, smaller block. Only whole entries are written, so
        // the file ends at nBytes or slightly above.
        if (block.size() >= kBlock || qint64(block.size()) >= nLeft) {
            if (file.write(block.data(), qint64(block.size())) != qint64(block.size()))
                return false;
            nLeft -= qint64(block.size());
            block.clear();
        }
    }
    return file.commit();
}

void CLogGenerator::AppendSessionMarkers(std::string& out)
{
    // The very first session has none before it to close.
    if (m_nLines > 0) {
        out += "=== Log closed.\n";
        ++m_nLines;
        m_nMillis += 60'000 + qint64(Pick(3'600'000));  // the program was down a while
    }
    out += "=== Log opened UTC ";
    AppendTime(out, false);
    out += '\n';
    ++m_nLines;
    // The next change is due 40,000 to 60,000 lines after this marker.
    m_nNextSession = m_nLines + 40'000 + qint64(Pick(20'001));
}

void CLogGenerator::AppendTime(std::string& out, bool bMillis) const
{
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(m_nMillis)};
    // Rounding down to the day splits the time into a date and the hours since midnight, in UTC.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[32];
    const int nLength = std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d",
        int(date.year()), unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
        int(clock.minutes().count()), int(clock.seconds().count()), int(clock.subseconds().count()));
    // The full text has 23 characters, and dropping 4 removes the point and the milliseconds.
    out.append(text, bMillis ? nLength : nLength - 4);
}

void CLogGenerator::AppendFirstLine(std::string& out)
{
    AppendTime(out, true);
    out += ' ';
    out += PickFrom(kLevels);
    out += " [";
    const std::string thread = PickFrom(kThreads);
    out += thread;
    // "worker-" becomes "worker-0" to "worker-7", while "main" stays as it is.
    if (thread.back() == '-')
        out += std::to_string(Pick(8));
    out += "] ";
    out += PickFrom(kClasses);
    out += " - ";
    AppendMessage(out, 25 + Pick(100), DrawSpecialWords());
}

void CLogGenerator::AppendContinuationLine(std::string& out)
{
    const SSpecialWords special = DrawSpecialWords();
    // Special words fit only into a message, so a line that drew one never becomes a stack frame.
    // Of the others, 40 % are messages too.
    if (special.Any() || Chance(0.4)) {
        out += '\t';
        AppendMessage(out, 20 + Pick(70), special);
        return;
    }
    // Counts the two stack trace forms below; AppendMessage counts its own line.
    ++m_nLines;
    if (Chance(0.1)) {
        out += "    ... " + std::to_string(1 + Pick(40)) + " more\n";
        return;
    }
    const std::string qualified = PickFrom(kClasses);
    // "order.OrderService" gives "OrderService".
    const std::string simple = qualified.substr(qualified.find('.') + 1);
    out += "    at com.example." + qualified + '.' + PickFrom(kMethods) + '(' + simple + ".java:"
        + std::to_string(1 + Pick(600)) + ")\n";
}

CLogGenerator::SSpecialWords CLogGenerator::DrawSpecialWords()
{
    SSpecialWords special;
    // The draws are independent, so one line can hold several special words.
    special.bRequest = Chance(0.2);
    special.bRare = Chance(1e-5);
    special.bNonAscii = Chance(0.01);
    return special;
}

// At least one flag must be set, as the last case is taken without a test. Clearing the flag of
// the word returned makes each appear once and lets the loop in AppendMessage end.
const char* CLogGenerator::TakeSpecialWord(SSpecialWords& special)
{
    if (std::exchange(special.bRequest, false))
        return "request";
    if (std::exchange(special.bRare, false))
        return "zebrafish";
    special.bNonAscii = false;
    return PickFrom(kNonAscii);
}

void CLogGenerator::AppendWord(std::string& out)
{
    // One word in eight is an id, one a duration, and the other six come from the list.
    switch (Pick(8)) {
    case 0:
        out += "id=" + std::to_string(Pick(100'000));
        break;
    case 1:
        out += std::to_string(Pick(2'000)) + " ms";
        break;
    default:
        out += PickFrom(kWords);
        break;
    }
}

// Words up to about nLength bytes and a line feed, the special words placed
// among the first few.
void CLogGenerator::AppendMessage(std::string& out, std::size_t nLength, SSpecialWords special)
{
    // Measured from the current end, since out already holds the line's prefix and often earlier
    // entries.
    const std::size_t nEnd = out.size() + nLength;
    quint64 nSpecialAt = Pick(4);
    // A special word still waiting keeps the line going past nEnd, so a drawn word is never lost.
    for (quint64 nWord = 0; out.size() < nEnd || special.Any(); ++nWord) {
        if (nWord > 0)
            out += ' ';
        if (special.Any() && nWord >= nSpecialAt) {
            out += TakeSpecialWord(special);
            // Leaves 0 to 3 ordinary words between two special ones: after word 2, a draw of 1
            // gives 4, so word 3 is ordinary.
            nSpecialAt = nWord + 1 + Pick(4);
        } else {
            AppendWord(out);
        }
    }
    out += '\n';
    ++m_nLines;
}
