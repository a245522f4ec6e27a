#pragma once

#include <QColor>

#include "core/sampling/entity_key.hpp"

namespace yipp {

// An app's colour in every view of the history, the same from one opening to the next: picked
// from a fixed palette by a hash of its key that does not change between runs.
QColor historyColor(const EntityKey& key);

}  // namespace yipp
