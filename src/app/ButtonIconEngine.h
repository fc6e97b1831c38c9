// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QWidget>

// A button's SVG image, drawn for the palette its button has at that
// moment. The images are blue and grey strokes on transparent, drawn for
// light buttons: on a light palette they show exactly as the SVG does; on a
// dark one they sit on a light rounded backdrop, where their strokes keep
// their contrast. A change of palette repaints the button, so the image
// follows the theme without being set again.
class CButtonIconEngine : public QIconEngine
{
public:
    CButtonIconEngine(const QString& strPath, const QWidget& owner);

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    CButtonIconEngine(const CButtonIconEngine& other) = default;
    bool IsOnDark() const;
    QPixmap OnBackdrop(const QSize& size, QIcon::Mode mode, QIcon::State state) const;

    QIcon m_svg;
    QPointer<const QWidget> m_pOwner;
};
