/*
 * Stores the shared repository handed to the controller and logs the construction; lists and texts
 * start empty.
 */
#include "pembelian_controller.h"

#include <QDebug>

PembelianController::PembelianController(std::shared_ptr<BasePembelianRepository> repo, QObject *parent)
    : QObject(parent)
    , m_repo(std::move(repo))
{
    qDebug().noquote() << QStringLiteral("[PembelianController] Constructor called");
}

PembelianController::~PembelianController() = default;
