#include "level_3.h"

bool level_3::init() { return Layer::init(); }
