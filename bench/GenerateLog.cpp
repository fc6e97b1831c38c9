// SPDX-License-Identifier: MIT
#include "LogGenerator.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// tarnwell_genlog PATH SIZE_MB [SEED]: writes a generated log of about
// SIZE_MB MiB to PATH; the same seed gives the same bytes.
int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PATH SIZE_MB [SEED]\n", argv[0]);
        return 2;
    }
    bool bSizeOk = false;
    bool bSeedOk = true;
    const qint64 nMegabytes = QByteArray(argv[2]).toLongLong(&bSizeOk);
    const quint64 nSeed = argc == 4 ? QByteArray(argv[3]).toULongLong(&bSeedOk) : 1;
    if (!bSizeOk || nMegabytes <= 0 || !bSeedOk) {
        std::fprintf(stderr, "%s: SIZE_MB must be a positive integer and SEED an integer\n", argv[0]);
        return 2;
    }
    CLogGenerator generator(nSeed);
    if (!generator.WriteFile(QString::fromLocal8Bit(argv[1]), nMegabytes << 20)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
