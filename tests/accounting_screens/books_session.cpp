/*
 * Fetches the accounting repository from the current app registry on each call.
 */
#include "books_session.h"

#include "services/app_registry.h"

namespace zt_books {

BaseAkuntansiRepository &Session::repo()
{
    return AppRegistry::current()->get<BaseAkuntansiRepository>();
}

} // namespace zt_books
