// ISO 8601 dates of property lists: "YYYY-MM-DDTHH:MM:SSZ", always UTC, whole seconds.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

// Seconds since 1970 to text; fractions of a second are dropped (rounded down).
std::string formatIsoDate(double secondsSince1970);
// Strict: exactly the form above with valid field ranges (leap years honoured, second 0-59).
bool parseIsoDate(const char* text, size_t length, double& secondsSince1970);

}  // namespace eng
