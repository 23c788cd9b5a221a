#include "cli/models.h"

#include <algorithm>

#include "cli/message_text.h"
#include "core/os/case_fold.h"

namespace wegnetz::cli {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool isTypeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

namespace {

// The types of a comma list, in lower case and each once; false for an empty item or one
// holding anything but letters, digits, "_" and "-".
bool typesOf(std::string_view list, std::vector<std::string>& names) {
    for (std::size_t at = 0; at <= list.size();) {
        auto end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(at, end - at);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty() && item.front() == '.') item.remove_prefix(1);
        if (item.empty() || !std::all_of(item.begin(), item.end(), isTypeChar)) return false;
        std::string type(item);
        std::transform(type.begin(), type.end(), type.begin(), asciiLower);
        if (std::find(names.begin(), names.end(), type) == names.end())
            names.push_back(std::move(type));
        at = end + 1;
    }
    return true;
}

}  // namespace

ModelTypes::ModelTypes() { typesOf(kDefaultModelTypes, names_); }

std::optional<ModelTypes> ModelTypes::parse(std::string_view list, std::string& error) {
    ModelTypes out;
    out.names_.clear();
    if (!typesOf(list, out.names_)) {
        error = "--model-types verlangt Dateitypen mit Komma getrennt (prt,asm,drw), nicht „" +
                shownPath(list) + "“";
        return std::nullopt;
    }
    return out;
}

bool ModelTypes::contains(std::string_view type) const {
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& t) {
        return t.size() == type.size() &&
               std::equal(t.begin(), t.end(), type.begin(),
                          [](char a, char b) { return a == asciiLower(b); });
    });
}

std::optional<ModelName> modelName(std::string_view file, const ModelTypes& types) {
    // From the end: an optional version, then the type, then a name without a dot.
    std::string_view rest = file;
    std::string_view version;
    auto dot = rest.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    if (allDigits(rest.substr(dot + 1))) {
        version = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
        dot = rest.rfind('.');
        if (dot == std::string_view::npos) return std::nullopt;
    }
    const std::string_view type = rest.substr(dot + 1);
    const std::string_view name = rest.substr(0, dot);
    if (name.empty() || name.find('.') != std::string_view::npos || !types.contains(type))
        return std::nullopt;
    return ModelName{rest, version};
}

int compareVersions(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    const auto significant = [](std::string_view s) {
        const auto first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : s.substr(first);
    };
    a = significant(a);
    b = significant(b);
    // Digits only: the longer number is the higher, else the first digit that differs says.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareModels(std::string_view a, std::string_view b) {
    // Byte by byte while both are ASCII, the common case by far; from the first other byte on
    // by the folded characters (a non-ASCII letter may fold to an ASCII one: KELVIN SIGN to
    // "k"), which gives the same order as folding the whole names.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80) return compareFolded(a.substr(i), b.substr(i));
        const char la = asciiLower(a[i]);
        const char lb = asciiLower(b[i]);
        if (la != lb)
            return static_cast<unsigned char>(la) < static_cast<unsigned char>(lb) ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace wegnetz::cli
