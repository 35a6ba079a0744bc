// Transformer entry (menu letter T): two coupled windings in lmat.
#pragma once

#include "session/zest.h"

namespace zest {

void enter_transformer(Zest& z);

} // namespace zest
