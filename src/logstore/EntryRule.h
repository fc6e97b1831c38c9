// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What starts an entry: a line matching the template (a date, written with
// X for each digit), or one holding a session marker. The store is given
// it, so that the texts stay with the program's other texts.
struct SEntryRule
{
    QString strEntryTemplate;
    QString strSessionOpen;
    QString strSessionClose;
};
