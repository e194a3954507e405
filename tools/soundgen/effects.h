// One-shot sound effects, mono.
#pragma once

#include <string>

#include "dsp.h"

namespace soundgen {

// Throws for a name that is not an effect.
Mono renderEffect(const std::string& name);

}  // namespace soundgen
