// The handles left on Windows: a process may hold millions, and the listings open one each
// only while they read, so no walk comes near the limit; the C runtime's own limit on open
// files does not apply to the system's handles the program uses.
#include "core/os/descriptors.h"

namespace wegnetz {

int descriptorsLeft() { return 65536; }

}  // namespace wegnetz
