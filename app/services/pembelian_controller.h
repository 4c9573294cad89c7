/*
 * Holds a purchase repository together with the item rows, supplier rows and form texts, and hands
 * them out through read accessors.
 */
#pragma once

#include "database/database.h"

#include <QObject>
#include <QString>
#include <memory>

class BasePembelianRepository;

// The purchase-entry state shared by the purchase screens of one registry.
class PembelianController : public QObject {
    Q_OBJECT

public:
    explicit PembelianController(std::shared_ptr<BasePembelianRepository> repo, QObject *parent = nullptr);
    ~PembelianController() override;

    // Dereferences the pointer without a check, so the controller has to be built with a non-null
    // repository.
    BasePembelianRepository &repository() const { return *m_repo; }
    const Rows &items() const { return m_items; }
    const Rows &suppliers() const { return m_suppliers; }
    QString noFaktur() const { return m_noFaktur; }
    QString keterangan() const { return m_keterangan; }
    QString search() const { return m_search; }

signals:
    void changed();

private:
    std::shared_ptr<BasePembelianRepository> m_repo;
    Rows m_items;
    Rows m_suppliers;
    QString m_noFaktur;
    QString m_keterangan;
    QString m_search;
};
