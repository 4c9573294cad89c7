#include "import_helper.h"

#include "database/db_error.h"
#include "repositories/base/base_produk_repository.h"

BaseProdukRepository *&ImportHelper::holder()
{
    static BaseProdukRepository *repository = nullptr;
    return repository;
}

BaseProdukRepository &ImportHelper::repo()
{
    if (!holder())
        throw DbError(QStringLiteral("ImportHelper must be initialized with a repository"));
    return *holder();
}

bool ImportHelper::hasRepo()
{
    return holder() != nullptr;
}

void ImportHelper::setRepo(BaseProdukRepository *repository)
{
    holder() = repository;
}
