// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// The program as a user runs it, without a display.
QProcessEnvironment NoDisplay();

// How a run of a program ended; nStatus -1 when it did not end by itself.
struct SRun
{
    int nStatus = -1;
    QByteArray out;
    QByteArray err;
};

// Runs strProgram with arguments until it ends, its standard input fed with
// input a piece of nPieceBytes at a time as it reads, then closed.
SRun RunProgram(const QString& strProgram, const QStringList& arguments, const QByteArray& input = {},
                qint64 nPieceBytes = 1 << 16);
