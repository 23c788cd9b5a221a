#include "cli/glob.h"

#include <cstdint>
#include <vector>

#include "core/os/case_fold.h"

namespace wegnetz::cli {

namespace {

// The characters of a UTF-8 text; a byte that starts no valid character stands for the
// Latin-1 character of its number, as the directory order takes such names from old shares.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(nextCharacter(s, i));
    return out;
}

struct Matcher {
    const std::vector<char32_t>& p;
    bool ignoreCase;

    bool same(char32_t a, char32_t b) const {
        return a == b || (ignoreCase && foldCase(a) == foldCase(b));
    }

    // Matches one character against the set that starts at p[i] == '['. Sets `next` to the
    // index after the set; returns false through `valid` when the set has no closing "]".
    bool inSet(std::size_t i, char32_t c, std::size_t& next, bool& valid) const {
        std::size_t k = i + 1;
        bool negate = false;
        if (k < p.size() && (p[k] == U'!' || p[k] == U'^')) {
            negate = true;
            ++k;
        }
        bool hit = false;
        bool first = true;
        for (; k < p.size(); ++k) {
            // A "]" right after the opening stands for itself.
            if (p[k] == U']' && !first) {
                next = k + 1;
                valid = true;
                return hit != negate;
            }
            first = false;
            if (k + 2 < p.size() && p[k + 1] == U'-' && p[k + 2] != U']') {
                const char32_t lo = p[k], hi = p[k + 2];
                if ((c >= lo && c <= hi) ||
                    (ignoreCase && foldCase(c) >= foldCase(lo) && foldCase(c) <= foldCase(hi)))
                    hit = true;
                k += 2;
            } else if (same(p[k], c)) {
                hit = true;
            }
        }
        valid = false;
        return false;
    }

    // Matches one pattern token at p[pi] against c; advances pi past it.
    bool token(std::size_t& pi, char32_t c) const {
        if (p[pi] == U'?') {
            ++pi;
            return true;
        }
        if (p[pi] == U'[') {
            std::size_t next = pi;
            bool valid = false;
            const bool hit = inSet(pi, c, next, valid);
            if (valid) {
                pi = next;
                return hit;
            }
        }
        const bool hit = same(p[pi], c);
        ++pi;
        return hit;
    }

    // The classic walk with one remembered star: on a mismatch the last star takes one more
    // character. Linear in practice, never exponential.
    bool match(const std::vector<char32_t>& n) const {
        std::size_t pi = 0, ni = 0;
        std::size_t starP = SIZE_MAX, starN = 0;
        while (ni < n.size()) {
            if (pi < p.size() && p[pi] == U'*') {
                starP = ++pi;
                starN = ni;
                continue;
            }
            if (pi < p.size()) {
                std::size_t at = pi;
                if (token(at, n[ni])) {
                    pi = at;
                    ++ni;
                    continue;
                }
            }
            if (starP == SIZE_MAX) return false;
            pi = starP;
            ni = ++starN;
        }
        while (pi < p.size() && p[pi] == U'*') ++pi;
        return pi == p.size();
    }
};

}  // namespace

bool globMatch(std::string_view pattern, std::string_view name, bool ignoreCase) {
    const auto p = codePoints(pattern);
    const auto n = codePoints(name);
    return Matcher{p, ignoreCase}.match(n);
}

}  // namespace wegnetz::cli
