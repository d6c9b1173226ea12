// Box2D's profiling timer, stubbed. Every world step times each of its phases with b2Timer
// (a clock read per phase and per island), which cost about a tenth of a run frame; the
// game never reads b2World::GetProfile. Box2D is a shared library that calls its timer
// through the symbol table, so these definitions, linked into the executable, take the
// place of its own. The profile then reads zero.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() { Reset(); }

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
