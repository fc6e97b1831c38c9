// SPDX-License-Identifier: MIT
#include "DialogFixture.h"
#include "app/DialogLayout.h"
#include "app/DialogUnits.h"
#include "res/DialogTemplate.h"
#include "view/ViewColors.h"

#include <QScreen>
#include <QSet>
#include <QTest>

using namespace DialogTemplate;

namespace {

bool IsStrip(int nId)
{
    return nId != IDC_LOG_VIEW && nId != IDC_STATUS;
}

// The template's strip and view in pixels of the given base units.
struct STemplatePixels
{
    CDialogUnits units;
    QList<CDialogLayout::SControl> strip;
    QRect rcView;
    QSize first = units.ToPixels(MainSize());

    explicit STemplatePixels(const CDialogUnits& unitsIn)
        : units(unitsIn)
    {
        for (const SItem& item : MainItems()) {
            if (IsStrip(item.nId))
                strip.append({item.nId, units.ToPixels(item.rc)});
            else if (item.nId == IDC_LOG_VIEW)
                rcView = units.ToPixels(item.rc);
        }
    }
    CDialogLayout Layout() const { return CDialogLayout(strip, rcView, first.width()); }
};

// Two of the rectangles that overlap, by control id, or "" when none do.
QString Overlap(const QList<QPair<int, QRect>>& rects)
{
    for (qsizetype i = 0; i < rects.size(); ++i)
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            if (rects[i].second.intersects(rects[j].second))
                return QStringLiteral("%1 and %2").arg(rects[i].first).arg(rects[j].first);
    return {};
}

QPalette DarkPalette()
{
    QPalette palette(QColor(53, 53, 53));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return palette;
}

} // namespace

// The dialog on small screens and dark themes: the strip reflows so that
// every control stays in the window, and the button images stay visible.
class TestDialogLook : public QObject, private CDialogFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stripFlow_data();
    void stripFlow();
    void narrowedDialog_data();
    void narrowedDialog();
    void narrowsToTheScreen();
    void buttonImages_data();
    void buttonImages();

private:
    // Every control inside the client area, none over another, and the
    // view at least 40 columns wide and 3 rows high.
    void CheckReachable();
};

void TestDialogLook::init()
{
    QVERIFY(Start());
}

void TestDialogLook::cleanup()
{
    QVERIFY(!m_pPrompter->m_bUnexpected);
    m_pDlg.reset();
}

void TestDialogLook::stripFlow_data()
{
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<int>("nBands");
    QTest::addColumn<bool>("bNarrowed");
    // Blocks, left to right: open button 11..105, search grid 126..594,
    // position and settings 612..693, filter 702..819; right margin 11.
    QTest::newRow("wider than the first size") << 1200 << 1 << false;
    QTest::newRow("first width") << 830 << 1 << false;
    QTest::newRow("one pixel less: filter wraps") << 829 << 2 << false;
    QTest::newRow("settings column wraps with it") << 700 << 2 << false;
    QTest::newRow("search grid wraps, filter on a third band") << 600 << 3 << false;
    QTest::newRow("search grid narrowed") << 480 << 3 << true;
    QTest::newRow("narrowest") << 11 + 351 + 11 << 3 << true;
}

void TestDialogLook::stripFlow()
{
    QFETCH(int, nWidth);
    QFETCH(int, nBands);
    QFETCH(bool, bNarrowed);
    // At base units 6 x 13 the client is 830 pixels wide, the margins 11.
    const STemplatePixels t(CDialogUnits(6, 13));
    const CDialogLayout layout = t.Layout();
    const QList<CDialogLayout::SControl> placed = layout.Place(nWidth);
    QCOMPARE(placed.size(), t.strip.size());

    QSet<int> shifts;
    bool bAnyNarrowed = false;
    QList<QPair<int, QRect>> rects;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const QRect& rc = placed[i].rc;
        const QRect& first = t.strip[i].rc;
        QCOMPARE(placed[i].nId, t.strip[i].nId);
        QCOMPARE(rc.height(), first.height());
        QVERIFY2(rc.left() >= 11 && rc.right() < nWidth - 11, qPrintable(QString::number(placed[i].nId)));
        QVERIFY(rc.width() >= first.width() * CDialogLayout::kMinNarrowing - 1);  // rounding
        bAnyNarrowed |= rc.width() < first.width();
        shifts.insert(rc.top() - first.top());
        rects.append({placed[i].nId, rc});
    }
    QCOMPARE(Overlap(rects), QString());
    QCOMPARE(shifts.size(), nBands);
    QCOMPARE(bAnyNarrowed, bNarrowed);
    if (nWidth >= t.first.width()) {
        for (qsizetype i = 0; i < placed.size(); ++i)
            QCOMPARE(placed[i].rc, t.strip[i].rc);
    }
    // The view starts below the last band, as far below it as at first.
    int nBottom = 0;
    for (const CDialogLayout::SControl& control : placed)
        nBottom = qMax(nBottom, control.rc.bottom() + 1);
    QCOMPARE(layout.ViewTop(nWidth) - nBottom, t.rcView.top() - t.units.ToPixelsY(53 + 19));
}

void TestDialogLook::narrowedDialog_data()
{
    QTest::addColumn<double>("dFraction");  // of the way from the least width to the first
    QTest::newRow("first width") << 1.0;
    QTest::newRow("a little narrower") << 0.98;
    QTest::newRow("half way") << 0.5;
    QTest::newRow("least width") << 0.0;
}

// At the least size allowed for each width: every control stays in reach
// and the view keeps 40 columns and 3 rows.
void TestDialogLook::narrowedDialog()
{
    QFETCH(double, dFraction);
    CTarnwellDlg& dlg = *m_pDlg;
    const STemplatePixels t(CDialogUnits::FromFont(dlg.font()));
    const CDialogLayout layout = t.Layout();
    const QSize minView = CDialogLayout::MinViewSize(dlg.m_wndLogView);
    // On a screen of a pixel, the least size of all.
    const int nLeast = layout.MinSize(t.first, QSize(1, 1), minView).width();
    QVERIFY(nLeast < t.first.width());
    const int nWidth = nLeast + qRound((t.first.width() - nLeast) * dFraction);
    const QSize least = layout.MinSize(t.first, QSize(nWidth, 1), minView);
    QCOMPARE(least.width(), nWidth);

    dlg.setMinimumSize(0, 0);
    dlg.resize(least);
    QTRY_COMPARE(dlg.size(), least);
    CheckReachable();
}

// The dialog starts at its first size wherever it runs. Where that fits
// the screen's free area, it can be made no smaller; where it does not (the
// default offscreen screen of 800 pixels, a scale factor of 2), it can be
// narrowed to the free area, with every control still in reach.
void TestDialogLook::narrowsToTheScreen()
{
    CTarnwellDlg& dlg = *m_pDlg;
    const QSize first = CDialogUnits::FromFont(dlg.font()).ToPixels(MainSize());
    const QSize available = dlg.screen()->availableGeometry().size();
    qInfo("first size %dx%d, screen's free area %dx%d, least size %dx%d", first.width(), first.height(),
          available.width(), available.height(), dlg.minimumWidth(), dlg.minimumHeight());
    // It opens within the screen, when its least size allows.
    QCOMPARE(dlg.size(), first.boundedTo(available).expandedTo(dlg.minimumSize()));
    CheckReachable();
    if (first.width() <= available.width() && first.height() <= available.height()) {
        QCOMPARE(dlg.minimumSize(), first);
    } else {
        QVERIFY(dlg.minimumWidth() <= available.width() && dlg.minimumHeight() <= available.height());
        QVERIFY(dlg.minimumWidth() < first.width() || dlg.minimumHeight() < first.height());
    }
    dlg.resize(dlg.minimumSize());
    QTRY_COMPARE(dlg.size(), dlg.minimumSize());
    CheckReachable();
}

void TestDialogLook::CheckReachable()
{
    CTarnwellDlg& dlg = *m_pDlg;
    QList<QPair<int, QRect>> rects;
    for (const SItem& item : MainItems()) {
        const QRect rc = dlg.Control(item.nId)->geometry();
        QVERIFY2(dlg.rect().contains(rc), qPrintable(QStringLiteral("%1 outside the window").arg(item.nId)));
        rects.append({item.nId, rc});
    }
    QCOMPARE(Overlap(rects), QString());
    const CLogView& view = dlg.m_wndLogView;
    QVERIFY2(view.viewport()->width() - view.m_gutter.m_nxText >= 40 * view.m_nCharWidth,
             qPrintable(QString::number(view.viewport()->width())));
    QVERIFY(view.viewport()->height() >= 3 * view.m_nLineHeight);
}

void TestDialogLook::buttonImages_data()
{
    QTest::addColumn<bool>("bDark");
    QTest::addColumn<QString>("strImage");
    QTest::addColumn<int>("nId");
    for (const bool bDark : {false, true}) {
        for (const auto& [strImage, nId] : {std::pair{QStringLiteral("log_open"), int(IDC_LOG_OPEN)},
                                            std::pair{QStringLiteral("search_up"), int(IDC_SEARCH_UP)},
                                            std::pair{QStringLiteral("filter_add_text"), int(IDC_FILTER_ADD_TEXT)}})
            QTest::addRow("%s, %s", bDark ? "dark" : "light", qPrintable(strImage)) << bDark << strImage << nId;
    }
}

// On a light palette each image is the SVG's own; on a dark one it sits on
// a light backdrop that stands out from the button and under its strokes,
// fainter when the button is disabled.
void TestDialogLook::buttonImages()
{
    QFETCH(bool, bDark);
    QFETCH(QString, strImage);
    QFETCH(int, nId);
    CTarnwellDlg& dlg = *m_pDlg;
    if (bDark)
        dlg.setPalette(DarkPalette());
    auto* pButton = static_cast<QToolButton*>(dlg.Control(nId));
    const QSize size = pButton->iconSize();
    const QImage shown = pButton->icon().pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage svg = QIcon(QStringLiteral(":/images/%1.svg").arg(strImage)).pixmap(size, 1.0).toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!svg.isNull());
    if (!bDark) {
        QCOMPARE(shown, svg);
        return;
    }
    QCOMPARE(shown.size(), size);
    const QColor backdrop = shown.pixelColor(size.width() / 2, 1);  // above the image, inside the tile
    QCOMPARE(backdrop.alpha(), 255);
    const QColor button = pButton->palette().color(QPalette::Button);
    QVERIFY(SViewColors::ContrastRatio(backdrop, button) >= 3);
    // The darkest stroke of the image, as drawn on the tile.
    QColor darkest = backdrop;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (const QColor c = shown.pixelColor(x, y); c.alpha() == 255 && c.lightness() < darkest.lightness())
                darkest = c;
    QVERIFY2(SViewColors::ContrastRatio(darkest, backdrop) >= 3, qPrintable(darkest.name()));

    const QImage disabled = pButton->icon().pixmap(size, 1.0, QIcon::Disabled).toImage();
    QVERIFY(disabled.pixelColor(size.width() / 2, 1).alpha() < 255);
    QVERIFY(disabled.pixelColor(size.width() / 2, 1).alpha() > 0);
}

QTEST_MAIN(TestDialogLook)
#include "tst_DialogLook.moc"
