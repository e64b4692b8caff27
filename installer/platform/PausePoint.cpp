// The product's pause point: Make goes straight on. The tests' platform has Faults.cpp instead.

#include "Faults.h"

namespace installer::platform {

void PausePoint() {}

} // namespace installer::platform
