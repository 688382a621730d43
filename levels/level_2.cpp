#include "level_2.h"

bool level_2::init() { return Layer::init(); }
