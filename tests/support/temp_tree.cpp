#include "support/temp_tree.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <stdlib.h>
#endif

#include "support/test_files.h"

namespace fs = std::filesystem;

namespace wegnetz::testing {

namespace {

std::string utf8Of(const fs::path& p) {
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// A folder of its own, made exclusively: never one that exists already, which another test
// process (or a folder an earlier run left behind) could be filling at the same time.
fs::path makeOwnFolder() {
#ifdef _WIN32
    // CreateDirectory fails on a name that exists, so a name taken by anyone is passed over.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path dir =
            fs::temp_directory_path() /
            ("wegnetz-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
        std::error_code ec;
        if (fs::create_directory(dir, ec)) return dir;
        if (ec && ec != std::errc::file_exists) throw fs::filesystem_error("TempTree", dir, ec);
    }
    throw std::runtime_error("TempTree: no free folder name");
#else
    std::string pattern = (fs::temp_directory_path() / "wegnetz-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("TempTree", pattern,
                                   std::error_code(errno, std::generic_category()));
    return pattern;
#endif
}

}  // namespace

TempTree::TempTree() { root_ = utf8Of(fs::canonical(makeOwnFolder()).make_preferred()); }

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
