// Ducking of the sound volume while the program is paused by the system: part
// of the shared sound layer.
#pragma once

#include "Sound.h"
