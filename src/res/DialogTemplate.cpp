// SPDX-License-Identifier: MIT
#include "res/DialogTemplate.h"

namespace DialogTemplate {

// Hands out the fixed layout and texts of the main dialog and the About box as plain data.
// Rectangles are x, y, width and height in dialog units, so they have to be converted before use
// as pixels. The main dialog's controls come as one ordered list, while the About box has a
// function for each part.
QString MainCaption()
{
    return QStringLiteral("Tarnwell");
}

QSize MainSize()
{
    return {553, 223};
}

const QList<SItem>& MainItems()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // Entries without a third value keep bEnabled false. IDC_LOG_VIEW ends at 7 + 539 = 546, which
    // leaves a margin of 7 in the width of 553.
    static const QList<SItem> items = {
        {IDC_SEARCH_UP, {126, 24, 36, 25}},
        {IDC_LOG_TOP, {84, 24, 36, 25}},
        {IDC_SELECTED, {210, 24, 60, 25}},
        {IDC_SEARCH_PREVIOUS, {168, 24, 36, 25}},
        {IDC_SEARCH_DOWN, {318, 24, 36, 25}},
        {IDC_SEARCH_NEXT, {276, 24, 36, 25}},
        {IDC_FILTER_ADD_TEXT, {468, 36, 36, 24}},
        {IDC_FILTER_TEXT_VIEW, {468, 7, 78, 23}},
        {IDC_LOG_BOTTOM, {360, 24, 36, 25}},
        {IDC_LOG_VIEW, {7, 78, 539, 128}, true},
        {IDC_SEARCH, {84, 7, 312, 13}},
        {IDC_FILTER_REMOVE, {510, 36, 36, 24}},
        {IDC_MARK_TOP, {84, 53, 36, 19}},
        {IDC_MARK_UP, {126, 53, 36, 19}},
        {IDC_MARK_DOWN, {318, 53, 36, 19}},
        {IDC_MARK_BOTTOM, {360, 53, 36, 19}},
        {IDC_MARK_REMOVE, {438, 53, 24, 19}},
        {IDC_BEGIN_REMOVE, {408, 53, 24, 19}},
        {IDC_BEGIN, {210, 53, 60, 19}},
        {IDC_POSITION_CHECK, {408, 7, 10, 14}},
        {IDC_POSITION, {420, 7, 42, 13}},
        {IDC_LOG_OPEN, {7, 7, 63, 46}, true},
        {IDC_SETTING_LOAD, {408, 24, 24, 18}},
        {IDC_SETTING_SAVE, {438, 24, 24, 18}},
        {IDC_STATUS, {12, 211, 77, 11}, true},
    };
    return items;
}

QSize AboutSize()
{
    return {170, 62};
}

QString AboutCaption()
{
    return QStringLiteral("À propos de Tarnwell");
}

QString AboutText()
{
    // The adjacent literals are joined at compile time, so TARNWELL_VERSION has to be a string
    // literal. The no-break space keeps the word and the number on one line.
    return QStringLiteral("Tarnwell, Version\u00A0" TARNWELL_VERSION);
}

QRect AboutIconRect()
{
    return {14, 14, 20, 20};
}

QRect AboutTextRect()
{
    return {42, 14, 114, 8};
}

QRect AboutOkRect()
{
    return {113, 41, 50, 14};
}

} // namespace DialogTemplate
