#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

// The way back out of a page. A page pushed on the navigator has a back arrow
// that takes it off; the same page shown as a destination of the rail or in a
// workspace pane has the rail or the list beside it as the way on, so its
// arrow is hidden there rather than shown doing nothing.
namespace PageBack {

// Whether `page` is the screen its navigator shows on its own.
bool pushed(const QWidget *page);

// Makes `back` the arrow of `page`: shown only while the page is pushed,
// and a click takes the page off the navigator.
void attach(QAbstractButton *back, QWidget *page);

// Takes `page` off the navigator when it is pushed; elsewhere nothing happens.
void leave(QWidget *page);

// The back arrow (and Escape, which presses it) of a page whose changes are
// not stored yet asks before they are dropped; `unsaved` tells whether there
// are any. Leaving after a save is not asked.
void askBeforeLeaving(QWidget *page, std::function<bool()> unsaved);

// What the fields of `page` hold now (texts, ticks, choices), to compare
// with what they held when last loaded or stored.
QString fieldState(const QWidget *page);

// A page the signed-in user may not use, once the refusal was told: pushed,
// the page is left; shown in the rail or a workspace it stays, but its
// contents give way to the refusal, so it offers none of its actions.
void turnBack(QWidget *page, const QString &refusal);

// The refusal as a page shows it in place of its contents: the lock, "Akses
// ditolak" and the reason.
QWidget *refusalNotice(const QString &refusal, QWidget *parent);

} // namespace PageBack
