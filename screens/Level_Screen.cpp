#include "Level_Screen.h"

bool Level_Screen::init() { return Layer::init(); }
