#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>

// Drives screens as a user would: finds widgets by objectName, clicks, types,
// presses keys and waits. A widget that is not there fails the case with a
// message naming it; the helpers then do nothing more, so the case ends at its
// next check instead of crashing.
namespace zt::ui {

namespace detail {

inline QString describe(const QObject *o)
{
    if (!o)
        return QStringLiteral("<null>");
    const QString name = o->objectName();
    return QString::fromLatin1(o->metaObject()->className())
        + (name.isEmpty() ? QString() : QStringLiteral(" '") + name + u'\'');
}

inline void fail(const QString &message)
{
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

} // namespace detail

// Runs what the event loop has queued: first-frame timers, notifications,
// deferred deletions.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The child of `root` with that objectName and type, or null (no failure:
// for checking that something is absent).
template<class T = QWidget> T *find(const QObject *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}
template<class T = QWidget> T *find(const QObject *root, const char *name)
{
    return find<T>(root, QString::fromLatin1(name));
}

// The same, failing the case when it is missing.
template<class T = QWidget> T *need(const QObject *root, const QString &name)
{
    T *w = find<T>(root, name);
    if (!w) {
        detail::fail(QStringLiteral("no %1 named '%2' in %3")
                         .arg(QString::fromLatin1(T::staticMetaObject.className()), name, detail::describe(root)));
    }
    return w;
}
template<class T = QWidget> T *need(const QObject *root, const char *name)
{
    return need<T>(root, QString::fromLatin1(name));
}

// A shown top-level widget of that type (and objectName, when given), or null.
template<class T = QWidget> T *topLevel(const QString &name = {})
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *t = qobject_cast<T *>(w);
        if (t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    }
    return nullptr;
}

// A left click in the middle of the widget.
inline void click(QWidget *w)
{
    if (!w) {
        detail::fail(QStringLiteral("click on a missing widget"));
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton);
}
template<class T = QWidget> void click(const QObject *root, const char *name)
{
    click(need<T>(root, name));
}

// A click, then what it queued has run.
inline void tap(QWidget *w)
{
    click(w);
    settle();
}

// Replaces the text of a line edit key by key, as typed.
inline void type(QLineEdit *e, const QString &text)
{
    if (!e) {
        detail::fail(QStringLiteral("typing \"%1\" into a missing field").arg(text));
        return;
    }
    e->clear();
    QTest::keyClicks(e, text);
}
inline void type(const QObject *root, const char *name, const QString &text)
{
    type(need<QLineEdit>(root, name), text);
}

// Opens a cell's editor with a double click, puts the text in, key by key or
// at once as a paste does, and confirms with Enter.
inline void editCell(QAbstractItemView *view, int row, int column, const QString &text, bool pasted = false)
{
    const QModelIndex index = view->model()->index(row, column);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    settle();
    QLineEdit *editor = nullptr;
    for (auto *e : view->viewport()->findChildren<QLineEdit *>()) {
        if (e->isVisible())
            editor = e;
    }
    if (!editor) {
        detail::fail(QStringLiteral("no editor opened for the cell (%1, %2)").arg(row).arg(column));
        return;
    }
    editor->selectAll();
    if (pasted)
        editor->insert(text);
    else
        QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

inline void press(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!w) {
        detail::fail(QStringLiteral("key press on a missing widget"));
        return;
    }
    QTest::keyClick(w, key, modifiers);
}
inline void press(const QObject *root, const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(need<QWidget>(root, name), key, modifiers);
}

// Runs the event loop until the condition holds; false after the timeout.
// In a case: QVERIFY2(zt::ui::waitUntil(...), "what was awaited").
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// False too when the widget goes away meanwhile.
inline bool waitVisible(QWidget *w, int timeoutMs = 5000)
{
    const QPointer<QWidget> guard(w);
    return w && waitUntil([guard] { return guard && guard->isVisible(); }, timeoutMs) && guard;
}

} // namespace zt::ui
