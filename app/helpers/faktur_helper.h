#pragma once

#include <QString>

class BaseTransaksiRepository;

// Human-readable document numbers: CODE/NAME/SEQUENCE, e.g.
// "67890/warungmawar2/00001" for a customer or "PB/cvsumberair/00012".
class FakturHelper {
public:
    FakturHelper() = delete;

    static QString generateFaktur(
        const QString &name, const QString &code, const QString &table = QStringLiteral("penjualan"));

    // The repository that counts the numbers; set by the registry each time it
    // makes the sales repository. Throws when none is held.
    static BaseTransaksiRepository &repo();
    static void setRepo(BaseTransaksiRepository *repository);

    // CODE/NAME: the part before the sequence.
    static QString prefix(const QString &name, const QString &code);
    static QString codePart(const QString &code);
    static QString namePart(const QString &name);

private:
    static BaseTransaksiRepository *&holder();
};
