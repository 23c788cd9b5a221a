#include "cli/glob.h"

#include <cstdint>
#include <vector>

namespace wegnetz::cli {

namespace {

// Decodes UTF-8 into code points. A byte that starts no valid sequence stands for itself, so a
// name in another encoding still matches byte for byte.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xE  ? 3
                  : (b >> 3) == 0x1E ? 4
                                     : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // À..Þ without the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

struct Matcher {
    const std::vector<char32_t>& p;
    bool ignoreCase;

    bool same(char32_t a, char32_t b) const {
        return a == b || (ignoreCase && folded(a) == folded(b));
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
                    (ignoreCase && folded(c) >= folded(lo) && folded(c) <= folded(hi)))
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
