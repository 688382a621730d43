#include "level_1.h"

bool level_1::init() { return Layer::init(); }
