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
// in each folder of the last level a part in three versions, an assembly, a drawing and a text
// file, and in every tenth first-level group a standard part whose name repeats in the others
// (so that nb x nc models have a copy in each of those groups, hidden by the first). The
// folders above hold no model. 30 x 30 x 33 gives 30,630 folders and 151,470 model files.
ModelLibrary buildModelLibrary(const std::string& root, int na, int nb, int nc);

}  // namespace wegnetz::bench
