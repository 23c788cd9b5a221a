// How many more files the process may open: a walk holds a descriptor (a handle on Windows) for
// every listing in flight and every directory it keeps open, and fits both to what is left.
#pragma once

namespace wegnetz {

// The first call in the process raises the soft limit on open descriptors towards the hard
// one (a program that keeps many directories open is the case the hard limit is there for);
// every call then says how many more descriptors the process may open now: the limit less
// those open. Where the system sets no practical limit, a generous number.
int descriptorsLeft();

}  // namespace wegnetz
