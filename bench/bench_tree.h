// The trees the benchmarks walk, made on disk.
#pragma once

#include <string>

namespace wegnetz::bench {

// Makes the directory or ends the benchmark with the system's reason.
void mkdirOrDie(const std::string& path);
// A small file holding one byte.
void touch(const std::string& path);

// na x nb x nc directories below the root, with blanks and umlauts in the names, paths of
// about 120 characters, three model files in every directory of the last level and a text
// file in every one above it.
void buildTree(const std::string& root, int na, int nb, int nc);

}  // namespace wegnetz::bench
