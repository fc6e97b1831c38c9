// SPDX-License-Identifier: MIT
#include "app/ButtonIconEngine.h"

#include "view/ViewColors.h"

#include <QPainter>

namespace {

// Draws an SVG as it is on a light palette and on a light tile on a dark one. paint() asks
// pixmap() for an image in device pixels, and pixmap() chooses between the two forms from the
// owner's palette at that call, so no choice is kept that a change of theme could leave stale.
const QColor kBackdrop(226, 230, 236);
// A disabled button's image fades into the button, backdrop and all.
constexpr qreal kDisabledOpacity = 0.4;

} // namespace

CButtonIconEngine::CButtonIconEngine(const QString& strPath, const QWidget& owner)
    : m_svg(strPath)
    , m_pOwner(&owner)
{
}

void CButtonIconEngine::paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal dpr = pPainter->device()->devicePixelRatioF();
    // At a ratio of 2, a 16 by 16 rectangle asks for 32 by 32 pixels; setting the ratio on the
    // result makes them cover 16 by 16 again.
    QPixmap pm = pixmap(rect.size() * dpr, mode, state);
    pm.setDevicePixelRatio(dpr);
    pPainter->drawPixmap(rect.topLeft(), pm);
}

QPixmap CButtonIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (!IsOnDark())
        return m_svg.pixmap(size, 1.0, mode, state);
    return OnBackdrop(size, mode, state);
}

QSize CButtonIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // The tile fills the whole size asked for, whatever the SVG's proportions.
    return IsOnDark() ? size : m_svg.actualSize(size, mode, state);
}

QIconEngine* CButtonIconEngine::clone() const
{
    return new CButtonIconEngine(*this);
}

bool CButtonIconEngine::IsOnDark() const
{
    // The guarded pointer turns null when the button is destroyed; an icon that outlives it shows
    // the plain SVG.
    return m_pOwner && SViewColors::IsDark(m_pOwner->palette());
}

// The image, a little smaller, centred on a rounded tile of the full size.
QPixmap CButtonIconEngine::OnBackdrop(const QSize& size, QIcon::Mode mode, QIcon::State state) const
{
    QPixmap tile(size);
    tile.fill(Qt::transparent);
    // A 32 by 24 tile gets 24 / 10 = 2, which leaves 28 by 20 for the image.
    const int nInset = qMax(1, qMin(size.width(), size.height()) / 10);
    const QRect inner = tile.rect().adjusted(nInset, nInset, -nInset, -nInset);
    // Normal even for a disabled button: the opacity set below fades image and tile alike, and a
    // disabled pixmap would be dimmed twice.
    const QPixmap image = m_svg.pixmap(inner.size(), 1.0, QIcon::Normal, state);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mode == QIcon::Disabled)
        painter.setOpacity(kDisabledOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBackdrop);
    const qreal radius = qMin(size.width(), size.height()) / 5.0;
    painter.drawRoundedRect(QRectF(tile.rect()), radius, radius);
    // An image narrower than its box (keeping its aspect ratio) is centred.
    painter.drawPixmap(inner.x() + (inner.width() - image.width()) / 2, inner.y() + (inner.height() - image.height()) / 2,
                       image);
    return tile;
}
