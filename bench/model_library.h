// A model library on disk for the models report's benchmark: folders of parts, assemblies and
// drawings in several versions, standard parts repeated across the library (copies the list's
// order hides), and folders that hold no model.
#pragma once

#include <string>

namespace wegnetz::bench {

struct ModelLibrary {
    long long folders = 0;
    long long modelFiles = 0;
    // The bytes of the model files' names, each with one byte more (as a listing keeps them).
    long long nameBytes = 0;
    // Models found in more than one folder.
    long long hiddenModels = 0;
    long long foldersWithoutModel = 0;
};

// na x nb x nc folders below the root (names with blanks and umlauts, as buildTree makes them),
// in each folder of the last level five model files: a part in two versions, an assembly, a
// drawing and a standard part whose name repeats in every first-level group (so that
// nb x nc models have na copies each), and a text file. The folders above hold none.
// na x nb x nc = 30 x 30 x 33 gives 30,630 folders and 148,500 model files.
ModelLibrary buildModelLibrary(const std::string& root, int na, int nb, int nc);

}  // namespace wegnetz::bench
