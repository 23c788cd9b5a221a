/*
 * Moves the main window's paths between a StoredPaths value and the store, under one fixed
 * application and section. Reading falls back key by key, so a partly filled store still gives a
 * complete set; writing goes on past a refused key and collects its name.
 */
#include "core/storage/settings_keys.h"

namespace wegnetz {

std::string readSetting(SettingsStore& store, const SettingKey& key) {
    return store.read(kSettingsApplication, kSettingsSection, key.name, key.fallback);
}

StoredPaths readStoredPaths(SettingsStore& store) {
    StoredPaths p;
    p.lbl_file = readSetting(store, kKeyLblFile);
    p.Dir1 = readSetting(store, kKeyDir1);
    p.Drive1 = readSetting(store, kKeyDrive1);
    p.Dir_file = readSetting(store, kKeyDirFile);
    p.Drive_file = readSetting(store, kKeyDriveFile);
    return p;
}

std::vector<std::string> writeStoredPaths(SettingsStore& store, const StoredPaths& values) {
    // The rows hold references into `values` and the constant keys; both outlive the loop.
    const std::pair<const SettingKey&, const std::string&> rows[] = {
        {kKeyLblFile, values.lbl_file},
        {kKeyDir1, values.Dir1},
        {kKeyDrive1, values.Drive1},
        {kKeyDirFile, values.Dir_file},
        {kKeyDriveFile, values.Drive_file}};
    std::vector<std::string> failed;
    for (const auto& [key, value] : rows) {
        if (!store.write(kSettingsApplication, kSettingsSection, key.name, value))
            failed.emplace_back(key.name);
    }
    return failed;
}

}  // namespace wegnetz
