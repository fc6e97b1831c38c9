// SPDX-License-Identifier: MIT
#include "view/ScanInputRule.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Codes for the presses that are not keys, out of the range of Qt::Key.
constexpr int kMouseCode = -0x10000;
constexpr int kTouchCode = -1;

enum class EGesture { None, Press, Repeat, Release, RepeatRelease };

struct SGesture
{
    EGesture eKind = EGesture::None;
    int nCode = 0;
};

// Which half of a press-release pair an event is, and of what.
SGesture GestureOf(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        const bool bPress = event.type() == QEvent::KeyPress;
        if (key.isAutoRepeat())
            return {bPress ? EGesture::Repeat : EGesture::RepeatRelease, key.key()};
        return {bPress ? EGesture::Press : EGesture::Release, key.key()};
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return {EGesture::Press, kMouseCode - int(static_cast<const QMouseEvent&>(event).button())};
    case QEvent::MouseButtonRelease:
        return {EGesture::Release, kMouseCode - int(static_cast<const QMouseEvent&>(event).button())};
    case QEvent::TouchBegin:
        return {EGesture::Press, kTouchCode};
    case QEvent::TouchUpdate:
        return {EGesture::Repeat, kTouchCode};
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return {EGesture::Release, kTouchCode};
    default:
        return {};
    }
}

// Input that acts without being a press or a release: it is dropped.
bool ActsAlone(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    // Dropped, and so accepted, an override keeps any shortcut from acting:
    // the key press that follows is judged instead.
    case QEvent::ShortcutOverride:
        return true;
    // A move or a leave with a button held drags a selection.
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
    case QEvent::Leave:
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    default:
        return false;
    }
}

} // namespace

CScanInputRule::EVerdict CScanInputRule::Judge(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Close) {
        const auto* pWidget = qobject_cast<QWidget*>(pWatched);
        return pWidget && pWidget->isWindow() ? EVerdict::Close : EVerdict::Pass;
    }
    if (ActsAlone(*pEvent))
        return EVerdict::Drop;

    const SGesture gesture = GestureOf(*pEvent);
    switch (gesture.eKind) {
    case EGesture::None:
        return EVerdict::Pass;
    case EGesture::Press:
        m_droppedPresses.insert(gesture.nCode);
        return gesture.nCode == Qt::Key_Escape ? EVerdict::Cancel : EVerdict::Drop;
    case EGesture::Repeat:
    case EGesture::RepeatRelease:
        return EVerdict::Drop;
    case EGesture::Release:
        return m_droppedPresses.remove(gesture.nCode) ? EVerdict::Drop : EVerdict::Defer;
    }
    return EVerdict::Pass;
}

CScanInputRule::EVerdict CScanInputRule::JudgeAfterScan(QEvent* pEvent)
{
    const SGesture gesture = GestureOf(*pEvent);
    if (!m_droppedPresses.contains(gesture.nCode))
        return EVerdict::Pass;
    switch (gesture.eKind) {
    case EGesture::Press:
        // Pressed anew: the release of the dropped press was lost.
        m_droppedPresses.remove(gesture.nCode);
        return EVerdict::Pass;
    case EGesture::Release:
        m_droppedPresses.remove(gesture.nCode);
        return EVerdict::Drop;
    case EGesture::Repeat:
    case EGesture::RepeatRelease:
        return EVerdict::Drop;
    case EGesture::None:
        break;
    }
    return EVerdict::Pass;
}
