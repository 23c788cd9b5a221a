// A settings store in memory, for tests of anything that reads or writes the stored paths.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/storage/settings_store.h"

namespace wegnetz::testing {

// Keyed by application, section and key; records the keys written, and can refuse every write.
class MemorySettings : public SettingsStore {
  public:
    using Key = std::tuple<std::string, std::string, std::string>;
    std::string read(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& fallback) override {
        auto it = values.find({app, section, key});
        return it == values.end() ? fallback : it->second;
    }
    bool write(const std::string& app, const std::string& section, const std::string& key,
               const std::string& value) override {
        if (failWrites) return false;
        values[{app, section, key}] = value;
        writes.push_back(key);
        return true;
    }

    std::map<Key, std::string> values;
    std::vector<std::string> writes;
    bool failWrites = false;
};

}  // namespace wegnetz::testing
