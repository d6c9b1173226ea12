#include "engine/events/Event.h"

namespace eng {

Event::~Event() = default;

}  // namespace eng
