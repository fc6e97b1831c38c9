// SPDX-License-Identifier: MIT
#pragma once

#include "logstore/LogStore.h"
#include "view/ViewColors.h"

#include <QColor>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QStringView>

#include <array>

class CLogView;

// Draws a log view's viewport for one paint: page, gutter, the rows that
// fit with their entry grouping, marks and line numbers, the start marker,
// the text selection, the hover bar and the frame of the selected entry, in
// the colours of the view's palette (light or dark).
// Every character sits in its own cell, where the hit test puts its column.
class CLogViewPainter
{
public:
    struct SResult
    {
        bool bLastRowDrawn = false;
        QString strStatus;
    };

    explicit CLogViewPainter(const CLogView& view);
    SResult Paint(const QRect& area);

private:
    // The visible part of a line: its text from m_nLeftCol on, no more
    // columns than can show, and the length of the whole text.
    CLogStore::STextSlice VisibleText(int nLine) const;
    QString StatusText() const;

    void Fill(int nLeft, int nTop, int nRight, int nBottom, const QColor& color);
    void DrawEntryOpening(int nRow, int nPosInEntry, int nEntryStart, int& nSelTop, int& nSelBottom);
    void DrawMark(int nTop, int nBottom, bool bTall);
    void DrawLineNumber(int y, int nNumber);
    void DrawSelection(int nRowBottom, const CLogStore::STextSlice& text);
    void DrawFrame(int nTop, int nBottom);

    // Draws cells left to right from x at a fixed pitch on their background.
    void DrawCells(int x, int y, QStringView cells, int nPitch, const QColor& text, const QColor& back);
    void DrawControl(int x, int y, int nPitch, char16_t c, const QColor& text, const QColor& back);
    void DrawOther(int x, int y, int nPitch, QChar shown);
    void DrawFitted(int x, int y, int nWidth, const QString& strShown);
    void AddGlyph(quint32 nGlyph, int x, int y);
    void FlushGlyphs();
    bool FitsOneCell(quint32 nGlyph, int nPitch) const;

    const CLogView& m_view;
    QPainter m_painter;
    QRawFont m_rawFont;
    QFontMetrics m_metrics;
    // Read from the palette at each paint, so that a change of theme
    // shows at the next one.
    const SViewColors m_colors;
    std::array<quint32, 0x7F - 0x20> m_asciiGlyphs{};
    QList<quint32> m_glyphs;     // glyphs of the cells being drawn
    QList<QPointF> m_positions;  // their baseline origins
    int m_nRight = 0;            // paint area, right and bottom edges excluded
    int m_nBottom = 0;
    int m_nVisibleCols = 0;      // text columns that start left of the right edge
};
