// Numbers as the German texts of every front end write them.
#pragma once

#include <string>

namespace wegnetz {

// "12.345": a count with the German thousands separator.
std::string germanCount(long long n);

}  // namespace wegnetz
