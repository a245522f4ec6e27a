#pragma once

namespace yipp {

// Registers the compiled-in resources (glyphs, application icon). The app library is static,
// so nothing registers them by itself. Safe to call more than once.
void initResources();

}  // namespace yipp
