#pragma once

#include "services/maker_services.h"

class QFrame;
class QWidget;

// The card a page shows in place of its content when this build has no
// address for the maker's service it needs: nothing is sent, and the shop
// owner reads why.
QFrame *serviceNotSetUpCard(MakerServices::Service service, const QString &objectName, QWidget *parent);
