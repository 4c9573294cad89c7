#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The maker's links the dashboard and the rating prompt open, and the one
// door they are opened through (the system's URL handler; a stand-in in tests).
namespace HomeLinks {

// The support number and the channel links come from MakerServices; a link
// this build has none for is an empty URL, and its button is hidden.

// WhatsApp's click-to-chat link for the support number, with an optional
// message percent-encoded as `text`; empty when the build has no number.
QUrl whatsAppChat(const QString &message = {});
// The store app's own link and the store's web page for the program's id.
QUrl storeAppLink(const QString &appId);
QUrl storeWebLink(const QString &appId);
// The id the program is listed under: the application's name.
QString applicationId();

// Opens the link in an external program; false when the system cannot.
bool open(const QUrl &url);
// Tests: answers in place of the system (empty: the system again).
void setOpenerForTests(std::function<bool(const QUrl &)> opener);

} // namespace HomeLinks

// The rating prompt's preferences.
namespace ReviewPrefs {

inline const QString kLastPromptTime = QStringLiteral("review_last_prompt_time");
inline const QString kHasSubmitted = QStringLiteral("review_has_submitted");

// Writes review_last_prompt_time = now in ms; throws DbError when the
// preference store cannot be written.
void markShown();
void markSubmitted();
// The WhatsApp text for a low rating.
QString supportMessage(int rating);
// Opens the store listing: the app link, else the web page, else nothing.
void openPlayStoreReview();
void openSupportWhatsApp(const QString &message);

} // namespace ReviewPrefs
