// A reader of the INI files the window's settings store writes on Linux and other systems,
// without the toolkit: the same sections, key escapes, quotes and backslash escapes, and the
// same "@" marks in front of a value.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wegnetz::cli {

class IniText {
  public:
    // Parses the whole file text (UTF-8).
    explicit IniText(std::string_view text);

    // The text stored under "section/key" (the key as the program names it, unescaped);
    // nullopt for a key that is not there. A value that was stored as a list of texts reads
    // as its parts joined by ",", as the window reads it.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

  private:
    // Keyed by the full path "section/key"; keys outside a section have no "section/".
    std::map<std::string, std::string> values_;
};

// Where the store keeps an application's INI file: the user's configuration folder
// ($XDG_CONFIG_HOME when it is set and not empty, a relative one taken from the current
// directory as the store takes it; else $HOME/.config), then
// "<application>/<application>.ini". The environment is passed in, so tests choose it.
std::string userIniPath(const std::string& application, const char* xdgConfigHome,
                        const char* home);

}  // namespace wegnetz::cli
