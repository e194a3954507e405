#pragma once
// What the program shows until the game's screens exist: sprites from whatever atlases the
// asset folder holds, labels and a particle system. Click or drag to move the sparks, turn the
// wheel to zoom, Escape to quit.
#include "engine/Layer.h"

engine::ScenePtr makeDemoScene();
