#include "cli/ParallelCutter.h"

#include <algorithm>
#include <cstring>

namespace {

// A shorter stretch is not worth waking the helper for.
constexpr qint64 kMinSplit = 128 << 10;
// At most this many lines wait to be handed over: the helper stops there,
// and the caller cuts the half itself.
constexpr std::size_t kMaxWaitingLines = 1 << 15;
// The helper feeds its half in pieces, looking at that limit in between.
constexpr qint64 kHelperPiece = 64 << 10;

} // namespace

CParallelCutter::CParallelCutter(CLineScanner::LineHandler take)
    : m_take(std::move(take))
{
    m_helperScanner.SetLineHandler([this](const SScannedLine& line) {
        if (m_lines.size() < kMaxWaitingLines)
            m_lines.push_back(line);
        else
            m_bTooMany = true;
    });
}

CParallelCutter::~CParallelCutter()
{
    if (!m_helper.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_changed.notify_all();
    m_helper.join();
}

void CParallelCutter::SetPatterns(const QString& strEntryTemplate, const QStringList& markers)
{
    m_helperScanner.SetPatterns(strEntryTemplate, markers);
}

void CParallelCutter::Cut(CLineScanner& scanner, const char* data, qint64 nBytes)
{
    const auto* pMidLf = nBytes >= kMinSplit
        ? static_cast<const char*>(std::memchr(data + nBytes / 2, '\n', std::size_t(nBytes - nBytes / 2)))
        : nullptr;
    const qint64 nFirst = pMidLf ? pMidLf - data + 1 : nBytes;
    if (nFirst == nBytes) {
        scanner.Feed(data, nBytes);
        return;
    }
    if (!m_helper.joinable())
        m_helper = std::thread([this] { HelperLoop(); });
    const qint64 nOffset = scanner.Offset();
    {
        const std::lock_guard lock(m_mutex);
        m_helperScanner.ResumeAt(nOffset + nFirst, EEncoding::Utf8);
        m_half = data + nFirst;
        m_nHalfBytes = nBytes - nFirst;
        m_eJob = EJob::Posted;
    }
    m_changed.notify_all();
    scanner.Feed(data, nFirst);
    if (!HelperCut()) {
        scanner.Feed(data + nFirst, nBytes - nFirst);
        return;
    }
    for (const SScannedLine& line : m_lines)
        m_take(line);
    scanner.ResumeAt(nOffset + nBytes, EEncoding::Utf8);
}

bool CParallelCutter::HelperCut()
{
    std::unique_lock lock(m_mutex);
    if (m_eJob == EJob::Posted) {
        m_eJob = EJob::None;
        return false;
    }
    m_changed.wait(lock, [this] { return m_eJob == EJob::Done; });
    m_eJob = EJob::None;
    return !m_bTooMany;
}

void CParallelCutter::HelperLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_eJob == EJob::Posted || m_bQuit; });
        if (m_bQuit)
            return;
        m_eJob = EJob::Taken;
        lock.unlock();
        m_lines.clear();
        m_bTooMany = false;
        for (qint64 nDone = 0; nDone < m_nHalfBytes && !m_bTooMany; nDone += kHelperPiece)
            m_helperScanner.Feed(m_half + nDone, std::min(kHelperPiece, m_nHalfBytes - nDone));
        lock.lock();
        m_eJob = EJob::Done;
        m_changed.notify_all();
    }
}
