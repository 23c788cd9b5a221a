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

// `chains` chains of `depth` levels below the root; each level holds the next one and a side
// directory with a model file. Numbered names ("Ebene 007", "Seite 007": about 10 characters a
// level) make long paths; plain ones ("Ebene", "Seite": about 7) let the deepest chains stay
// below the system's limit for a path.
enum class LevelNames { Numbered, Plain };
void buildDeepTree(const std::string& root, int chains, int depth, LevelNames names);

// na x nb x nc directories and no files (blanks and umlauts in the names), for walks far past
// the list's bound.
void buildBareTree(const std::string& root, int na, int nb, int nc);

}  // namespace wegnetz::bench
