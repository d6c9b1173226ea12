#include "game/levels/physics/LHContactInfo.h"
