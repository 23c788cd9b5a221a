// wegnetz-lst-docs MAN_SOURCE MAN_PAGE COMPLETION_SOURCE COMPLETION: makes wegnetz-lst's manual
// page and bash completion from their hand-written parts and the table of options. The build
// runs it; a source without its marker line, or a file that cannot be written, fails the build
// and leaves no half-written file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/option_docs.h"

namespace {

bool readWhole(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

bool writeWhole(const char* path, const std::string& text) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush())
            return true;
    }
    std::remove(path);
    return false;
}

bool make(const char* source, const char* target, std::string (*fill)(std::string_view)) {
    std::string text;
    if (!readWhole(source, text)) {
        std::cerr << "wegnetz-lst-docs: " << source << " cannot be read\n";
        return false;
    }
    const std::string made = fill(text);
    if (made.empty()) {
        std::cerr << "wegnetz-lst-docs: " << source << " lacks its marker line, or has it twice\n";
        return false;
    }
    if (!writeWhole(target, made)) {
        std::cerr << "wegnetz-lst-docs: " << target << " cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: wegnetz-lst-docs MAN_SOURCE MAN_PAGE COMPLETION_SOURCE COMPLETION\n";
        return 2;
    }
    const bool ok = make(argv[1], argv[2], wegnetz::cli::manPage) &&
                    make(argv[3], argv[4], wegnetz::cli::bashCompletion);
    return ok ? 0 : 1;
}
