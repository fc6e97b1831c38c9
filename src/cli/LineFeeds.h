// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/TextCodec.h"

#include <QByteArrayView>

namespace LineFeeds {

// How many line feeds the bytes hold, in encoding; a UTF-16 text starts at
// a unit's first byte.
qint64 Count(QByteArrayView bytes, EEncoding encoding);

} // namespace LineFeeds
