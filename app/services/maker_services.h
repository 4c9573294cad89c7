#pragma once

#include <QString>
#include <QUrl>

// The maker's web services and contacts, in one place. Each value comes from
// the build (a CMake cache option, empty by default, so no made-up address
// ships); a preference of the same purpose overrides it, for tests and for
// shops that were given an address. An empty value means "not set up in this
// build": the pages say so before any network call, and a link or button that
// needs the value is hidden.
namespace MakerServices {

enum class Service { BillPay, CloudSync, UsageReports };
enum class Contact { SupportWhatsApp, YouTube, TikTok, Threads, WhatsAppChannel, Download };

// The preference that overrides the build's value.
QString preferenceKey(Service service);
QString preferenceKey(Contact contact);
// The build's own value (empty when the build was made without it).
QString builtIn(Service service);
QString builtIn(Contact contact);

// The override when it holds text, else the build's value; trimmed.
QString configured(Service service);
bool isSetUp(Service service);
// The origin to call: scheme, host and port only. Invalid when the service is
// not set up or its address is not acceptable (see below).
QUrl origin(Service service);
// One origin, no path, query or user; https unless the host is loopback.
bool isAcceptableOrigin(const QUrl &url);
// What a page shows for a service this build has no address for.
QString notSetUpText(Service service);

// The support number as digits only ("62…"), or empty when unset.
QString supportWhatsAppNumber();
// A contact's link; an empty URL when unset. The support WhatsApp contact is
// its click-to-chat link.
QUrl link(Contact contact);
bool hasLink(Contact contact);

} // namespace MakerServices
