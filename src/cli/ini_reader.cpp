#include "cli/ini_reader.h"

#include <vector>

#include "core/os/utf8.h"

namespace wegnetz::cli {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Keys and section names: "\" stands for the group separator "/", "%XX" for a Latin-1
// character and "%UXXXX" for any other.
std::string unescapedKey(std::string_view k) {
    std::string out;
    for (std::size_t i = 0; i < k.size(); ++i) {
        const char c = k[i];
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 5 < k.size() && k[i + 1] == 'U' && hexValue(k[i + 2]) >= 0 &&
                   hexValue(k[i + 3]) >= 0 && hexValue(k[i + 4]) >= 0 && hexValue(k[i + 5]) >= 0) {
            char32_t cp = 0;
            for (int d = 2; d <= 5; ++d) cp = cp * 16 + static_cast<char32_t>(hexValue(k[i + d]));
            appendUtf8(out, cp);
            i += 5;
        } else if (c == '%' && i + 2 < k.size() && hexValue(k[i + 1]) >= 0 &&
                   hexValue(k[i + 2]) >= 0) {
            appendUtf8(out, static_cast<char32_t>(hexValue(k[i + 1]) * 16 + hexValue(k[i + 2])));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void chopTrailingBlanks(std::string& s, std::size_t limit) {
    while (s.size() > limit && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// The escape that follows a "\" at `i`, appended to `out` as the character it stands for;
// `i` moves past it. "\x" and octal escapes give one character of at most 16 bits, a "\"
// before a line end continues the line, any other escaped character is dropped.
// `i` must be below the value's size.
void appendEscape(std::string_view v, std::size_t& i, std::string& out) {
    const char e = v[i++];
    switch (e) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case '"':
        case '?':
        case '\'':
        case '\\':
            out += e;
            break;
        case 'x': {
            char32_t cp = 0;
            bool any = false;
            while (i < v.size() && hexValue(v[i]) >= 0) {
                cp = (cp << 4) + static_cast<char32_t>(hexValue(v[i++]));
                any = true;
            }
            if (any) appendUtf8(out, cp & 0xFFFF);
            break;
        }
        case '\n':
        case '\r':
            // A line continued on the next.
            if (i < v.size() && (v[i] == '\n' || v[i] == '\r') && v[i] != e) ++i;
            break;
        default:
            if (e >= '0' && e <= '7') {
                char32_t cp = static_cast<char32_t>(e - '0');
                while (i < v.size() && v[i] >= '0' && v[i] <= '7')
                    cp = (cp << 3) + static_cast<char32_t>(v[i++] - '0');
                appendUtf8(out, cp & 0xFFFF);
            }
            // any other escaped character is dropped
            break;
    }
}

// The parts of a value, unescaped: "," outside quotes between them, blanks around each dropped
// unless it was quoted. One part when there is no such comma.
std::vector<std::string> valueParts(std::string_view v) {
    std::vector<std::string> parts;
    std::string cur;
    bool inQuotes = false;
    bool curQuoted = false;
    std::size_t chopLimit = 0;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
        chopLimit = cur.size();
    };
    skipBlanks();
    while (i < v.size()) {
        const char c = v[i];
        if (c == '\\') {
            // A "\" that ends the value stands for nothing.
            if (++i >= v.size()) break;
            appendEscape(v, i, cur);
            chopLimit = cur.size();
        } else if (c == '"') {
            ++i;
            curQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!curQuoted) chopTrailingBlanks(cur, chopLimit);
            parts.push_back(std::move(cur));
            cur.clear();
            curQuoted = false;
            ++i;
            skipBlanks();
        } else {
            cur += c;
            ++i;
        }
    }
    if (!curQuoted) chopTrailingBlanks(cur, chopLimit);
    parts.push_back(std::move(cur));
    return parts;
}

// A value: its parts joined again by ",", as a list reads back as one text.
std::string unescapedValue(std::string_view v) {
    std::vector<std::string> parts = valueParts(v);
    std::string joined = std::move(parts.front());
    for (std::size_t k = 1; k < parts.size(); ++k) {
        joined += ',';
        joined += parts[k];
    }
    return joined;
}

// The marks of a stored value: "@@" for a text that begins with "@", "@Invalid()" for no value.
std::string unmarked(std::string s) {
    if (s.rfind("@@", 0) == 0) return s.substr(1);
    if (s == "@Invalid()") return std::string();
    if (s.rfind("@String(", 0) == 0 && s.back() == ')') return s.substr(8, s.size() - 9);
    return s;
}

}  // namespace

IniText::IniText(std::string_view text) {
    std::string section;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // One logical line: it ends at a line end outside quotes that no backslash escapes, or
        // at a ";" outside quotes (a comment runs to the end of the line).
        const std::size_t start = pos;
        bool inQuotes = false;
        std::size_t equals = std::string_view::npos;
        std::size_t end = pos;
        bool comment = false;
        while (end < text.size()) {
            const char c = text[end];
            if (c == '\\') {
                // The escaped character belongs to the line, a line end too (a continuation).
                end += 2;
                if (end < text.size() && ((text[end - 1] == '\n' && text[end] == '\r') ||
                                          (text[end - 1] == '\r' && text[end] == '\n')))
                    ++end;
                continue;
            }
            if (c == '"') inQuotes = !inQuotes;
            if (!inQuotes && (c == '\n' || c == '\r')) break;
            if (!inQuotes && c == ';') {
                comment = true;
                break;
            }
            if (!inQuotes && c == '=' && equals == std::string_view::npos) equals = end;
            ++end;
        }
        if (end > text.size()) end = text.size();
        std::string_view line = text.substr(start, end - start);
        pos = end;
        if (comment)
            while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;

        const std::string_view t = trimmed(line);
        if (t.empty()) continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            std::string name = unescapedKey(trimmed(
                t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            // [General] holds the keys outside any group.
            section = name == "General" || name == "general" ? std::string() : name;
            if (name == "%General") section = "General";
            continue;
        }
        std::string_view keyPart = line;
        std::string_view valuePart;
        if (equals != std::string_view::npos) {
            keyPart = text.substr(start, equals - start);
            valuePart = text.substr(equals + 1, end - equals - 1);
        }
        const std::string key = unescapedKey(trimmed(keyPart));
        if (key.empty()) continue;
        const std::string full = section.empty() ? key : section + "/" + key;
        values_[full] = unmarked(unescapedValue(valuePart));
    }
}

std::optional<std::string> IniText::value(const std::string& section,
                                          const std::string& key) const {
    const auto it = values_.find(section.empty() ? key : section + "/" + key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string userIniPath(const std::string& application, const char* xdgConfigHome,
                        const char* home) {
    std::string folder;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] != '\0') {
        folder = xdgConfigHome;
    } else {
        folder = home != nullptr && home[0] != '\0' ? home : "";
        folder += "/.config";
    }
    return folder + "/" + application + "/" + application + ".ini";
}

}  // namespace wegnetz::cli
