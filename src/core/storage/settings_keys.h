// The five stored settings of the main window: where they live in the per-user store, their
// keys and defaults, and reading or writing all of them in their fixed order.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/storage/settings_store.h"

namespace wegnetz {

inline constexpr const char* kSettingsApplication = "wegnetz_lst_generator";
inline constexpr const char* kSettingsSection = "Optionen";

struct SettingKey {
    // Named after the control property whose value it holds.
    const char* name;
    // What a key that was never stored reads as. The texts are those of the stored format
    // (Windows paths); on other systems DirExists simply rejects them at start-up.
    const char* fallback;
};

inline constexpr SettingKey kKeyLblFile{"lbl_file.Caption", "C:\\temp\\"};
inline constexpr SettingKey kKeyDir1{"Dir1.Path", "C:\\temp\\"};
inline constexpr SettingKey kKeyDrive1{"Drive1.Drive", "C:\\"};
inline constexpr SettingKey kKeyDirFile{"Dir_file.Path", "C:\\temp\\"};
inline constexpr SettingKey kKeyDriveFile{"Drive_file.Drive", "C:\\"};

// Every sequence handles the keys in this order.
inline constexpr std::array<SettingKey, 5> kStoredKeys{kKeyLblFile, kKeyDir1, kKeyDrive1,
                                                       kKeyDirFile, kKeyDriveFile};

// The values of the five keys, one member per key.
struct StoredPaths {
    std::string lbl_file;
    std::string Dir1;
    std::string Drive1;
    std::string Dir_file;
    std::string Drive_file;
};

// One stored value, the default for a key never stored.
std::string readSetting(SettingsStore& store, const SettingKey& key);

// All five values, in the order of the keys.
StoredPaths readStoredPaths(SettingsStore& store);

// Writes all five values in the order of the keys; a key that fails does not keep the others
// from being written. Returns the names of the keys the store could not keep.
std::vector<std::string> writeStoredPaths(SettingsStore& store, const StoredPaths& values);

}  // namespace wegnetz
