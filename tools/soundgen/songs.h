// Music loops and the short tunes among the effects.
#pragma once

#include <string>

#include "dsp.h"

namespace soundgen {

// A seamless stereo loop; throws for a name that is not a song.
Stereo renderMusic(const std::string& name);
// A short mono tune (splash jingle, win, lost); throws for any other name.
Mono renderJingle(const std::string& name);

}  // namespace soundgen
