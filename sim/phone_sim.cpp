#include "sim/phone_sim.h"
