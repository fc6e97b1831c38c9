// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// The dialog templates: every size and position in dialog units, which
// CDialogUnits turns into pixels of the dialog font.
namespace DialogTemplate {

// Controls of the main dialog (template 102), named after their members.
enum EControlId {
    IDC_LOG_OPEN = 1003,
    IDC_SEARCH_UP = 1005,
    IDC_SEARCH_DOWN = 1006,
    IDC_LOG_VIEW = 1007,
    IDC_LOG_TOP = 1009,
    IDC_SEARCH = 1010,
    IDC_SELECTED = 1011,
    IDC_SEARCH_PREVIOUS = 1012,
    IDC_SEARCH_NEXT = 1013,
    IDC_FILTER_ADD_TEXT = 1014,
    IDC_FILTER_REMOVE = 1015,
    IDC_FILTER_TEXT_VIEW = 1017,
    IDC_MARK_TOP = 1018,
    IDC_LOG_BOTTOM = 1019,
    IDC_MARK_UP = 1021,
    IDC_MARK_DOWN = 1022,
    IDC_MARK_BOTTOM = 1023,
    IDC_SETTING_SAVE = 1024,
    IDC_MARK_REMOVE = 1025,
    IDC_BEGIN_REMOVE = 1026,
    IDC_POSITION_CHECK = 1027,
    IDC_BEGIN = 1028,
    IDC_POSITION = 1029,
    IDC_SETTING_LOAD = 1030,
    IDC_STATUS = 1031,
};

struct SItem
{
    int nId;
    QRect rc;
    bool bEnabled = false;
};

// Template 102: its caption, client size and controls in template order,
// which is also the tab order.
QString MainCaption();
QSize MainSize();
const QList<SItem>& MainItems();

// Template 100, the About box.
QSize AboutSize();
QString AboutCaption();
QString AboutText();
QRect AboutIconRect();
QRect AboutTextRect();
QRect AboutOkRect();

} // namespace DialogTemplate
