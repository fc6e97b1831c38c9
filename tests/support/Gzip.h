// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// bytes as one gzip member, as gzip writes them; empty if zlib fails.
QByteArray Gzip(const QByteArray& bytes);
