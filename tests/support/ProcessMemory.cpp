// SPDX-License-Identifier: MIT
#include "ProcessMemory.h"

#include <QFile>
#include <QList>

namespace {

// /proc files tell no size: read them to their end.
qint64 StatusNumber(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon makes the whole field name match, not just its beginning. simplified turns
        // tabs and runs of spaces into single spaces, so "VmRSS:   1234 kB" splits into three
        // fields and gives 1234.
        if (line.startsWith(field + ':')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            return fields.size() >= 2 ? fields[1].toLongLong() : -1;
        }
    }
    return -1;
}

// The -1 for a missing value is passed on unscaled; 1234 KiB becomes 1263616 bytes.
qint64 StatusBytes(const QByteArray& field)
{
    const qint64 nKiB = StatusNumber(field);
    return nKiB < 0 ? -1 : nKiB * 1024;
}

} // namespace

qint64 ResidentBytes()
{
    return StatusBytes("VmRSS");
}

qint64 PeakResidentBytes()
{
    return StatusBytes("VmHWM");
}

int ThreadCount()
{
    return int(StatusNumber("Threads"));
}

// On Linux, writing 5 to clear_refs resets VmHWM to the current resident size.
void ResetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
