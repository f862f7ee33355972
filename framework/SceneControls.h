#pragma once
// Everything the two shaded scenes (tests 2 and 3) share for their keys and HUD:
// the key table (SceneKeyTable.h), the names of the settings (SceneNames.h) and the
// HUD groups (SceneHUDLayout.h). Include the one a file uses; this header takes all three.

#include "framework/SceneHUDLayout.h"
#include "framework/SceneKeyTable.h"
#include "framework/SceneNames.h"
