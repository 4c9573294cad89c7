#include "my_app.h"
extern "C" Q_DECL_EXPORT int zorvo_app_main()
{
    return 0;
}
