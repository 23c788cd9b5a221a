// What the CAD system takes for a model file: "NAME.TYPE" or "NAME.TYPE.N", TYPE one of its
// object types and N the version it appends at every save. Pure rules, no file is looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wegnetz::cli {

// The object types looked for unless --model-types names others: the object files of PTC's
// help page "About File Types" (those it does not mark as temporary) and of the manufacturing
// module's "About Naming Conventions": part, assembly, drawing, format, section (sketch),
// layout (notebook), manufacturing process, diagram, markup, report, user-defined feature.
inline constexpr std::string_view kDefaultModelTypes =
    "prt,asm,drw,frm,sec,lay,mfg,dgm,mrk,rep,gph";

// A set of object types, in lower case; the CAD system stores and finds them in any case.
class ModelTypes {
  public:
    ModelTypes();  // kDefaultModelTypes
    // A comma list ("prt,asm", ".prt, .ASM"): false, with the German reason in `error`, for an
    // empty list, an empty item or one holding anything but letters, digits, "_" and "-".
    static std::optional<ModelTypes> parse(std::string_view list, std::string& error);
    bool contains(std::string_view type) const;
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
};

struct ModelName {
    // "NAME.TYPE" as the file is spelled: the model the CAD system asks for.
    std::string_view model;
    // The digits of N, "" for a file without a version.
    std::string_view version;
};

// The model a file name holds, or nullopt for a file the CAD system does not load as one:
// "x.prt.bak", "x.prt.3.tmp" (a type or version that is none), "x.prt." (no version after the
// dot), ".prt" (no name), "a.b.prt" (a model's name holds no dot, so none is ever asked for).
// "x.prt.0" is a model: the CAD system numbers its saves from 1, but it reads the number as a
// number, and a copy it may load is better named than passed over.
std::optional<ModelName> modelName(std::string_view file, const ModelTypes& types);

// Negative, zero or positive as version a is lower than, equal to or higher than b, by their
// numbers ("007" is 7, any length); "" (no version) is lower than any number.
int compareVersions(std::string_view a, std::string_view b);

// Negative, zero or positive as model a sorts before, with or after b, ignoring letter case
// (case_fold.h): zero is the same model for the CAD system.
int compareModels(std::string_view a, std::string_view b);

}  // namespace wegnetz::cli
