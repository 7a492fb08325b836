// Input delivered the way a person's arrives: a pointer press goes to the top-level window at a
// point, and Qt finds the widget under that point; a key goes to the window that has the focus.
// Nothing here hands an event to a control directly, so a control that another widget covers
// cannot be clicked in a test either.
#pragma once

#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace orvane::test {

// The centre of `control` in the coordinates of its top-level window.
inline QPoint CentreInWindow(const QWidget* control) {
    return control->mapTo(control->window(), control->rect().center());
}

// Presses and releases `button` over the centre of `control`, through its top-level window.
inline void ClickAt(const QWidget* control, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = control->window()->windowHandle();
    QVERIFY2(window != nullptr, "the control's window is not shown");
    QTest::mouseClick(window, button, {}, CentreInWindow(control));
}

// Presses and releases `button` at `point` of the top-level widget `top`.
inline void ClickAtPoint(const QWidget* top, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = top->windowHandle();
    QVERIFY2(window != nullptr, "the window is not shown");
    QTest::mouseClick(window, button, {}, point);
}

// A key press and release sent to the window; Qt delivers it to the focused control.
inline void PressKey(const QWidget* top, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWindow* window = top->window()->windowHandle();
    QVERIFY2(window != nullptr, "the window is not shown");
    QTest::keyClick(window, key, modifiers);
}

// Types printable Latin-1 text, one key per character, through the window.
inline void TypeText(const QWidget* top, const QString& text) {
    QWindow* window = top->window()->windowHandle();
    QVERIFY2(window != nullptr, "the window is not shown");
    for (QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

}  // namespace orvane::test
