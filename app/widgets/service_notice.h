#pragma once

#include "services/maker_services.h"

class QFrame;
class QWidget;

// The card a page shows in place of its content when this build has no
// address for the maker's service it needs: nothing is sent, and the shop
// owner reads why.
QFrame *serviceNotSetUpCard(MakerServices::Service service, const QString &objectName, QWidget *parent);

// What this build leaves out altogether (the README's "What it does not do").
// A page keeps the place of such a feature and says so there, rather than
// offering a button that can only fail.
enum class LeftOutFeature { GoogleAccount, BluetoothPrinter, UsbPrinter };

// Why the feature is not there, and what the shop uses instead.
QString notInThisBuildText(LeftOutFeature feature);
QFrame *notInThisBuildCard(LeftOutFeature feature, const QString &objectName, QWidget *parent);
