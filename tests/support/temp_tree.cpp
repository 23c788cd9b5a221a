#include "support/temp_tree.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace wegnetz::testing {

namespace {

fs::path native(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& p) {
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

TempTree::TempTree() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path dir = fs::temp_directory_path() /
                   ("wegnetz-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    root_ = utf8Of(fs::canonical(dir).make_preferred());
}

TempTree::~TempTree() {
    std::error_code ec;
    // Tests may take permissions away; give them back so the folder can go.
    for (auto it = fs::recursive_directory_iterator(native(root_), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(native(root_), ec);
}

std::string TempTree::path(const std::string& relative) const {
    if (relative.empty()) return root_;
    return utf8Of((native(root_) / native(relative)).make_preferred());
}

void TempTree::mkdirs(const std::string& relative) const {
    fs::create_directories(native(path(relative)));
}

void TempTree::writeFile(const std::string& relative, const std::string& bytes) const {
    const fs::path p = native(path(relative));
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempTree::readFile(const std::string& relative) const {
    std::ifstream in(native(path(relative)), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempTree::exists(const std::string& relative) const {
    std::error_code ec;
    return fs::exists(native(path(relative)), ec);
}

}  // namespace wegnetz::testing
