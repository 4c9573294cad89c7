#include "app_entry.h"

#include <QtGlobal>

// The application library's one entry, called by the host with its window,
// its plug-ins and the command-line arguments (not used).
extern "C" Q_DECL_EXPORT int zorvo_app_main(AppEntryContext *context)
{
    if (!context || context->abi != AppEntryContext::kAbi)
        return 2;
    return AppEntry(*context).run();
}
