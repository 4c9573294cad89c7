#pragma once
#include <QObject>
class MyApp : public QObject
{
    Q_OBJECT
};
