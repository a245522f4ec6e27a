#include "app/desktop/session/resource_init.hpp"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerYippResources() {
    Q_INIT_RESOURCE(yipp);
}

namespace yipp {

void initResources() {
    static const bool registered = (registerYippResources(), true);
    (void)registered;
}

}  // namespace yipp
