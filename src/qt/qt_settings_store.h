// The per-user settings store on QSettings. Each application name is a store of its own
// (organisation and application alike); each section a group; the values are texts.
//   Windows:   the registry, HKEY_CURRENT_USER\Software\<application>\<application>\<section>
//   elsewhere: an INI file, <user configuration folder>/<application>/<application>.ini
//              (the configuration folder is $XDG_CONFIG_HOME, by default ~/.config)
#pragma once

#include <QSettings>
#include <QString>

#include "core/storage/settings_store.h"

namespace wegnetz {

class QtSettingsStore : public SettingsStore {
  public:
#ifdef Q_OS_WIN
    static constexpr QSettings::Format kUserFormat = QSettings::NativeFormat;
#else
    static constexpr QSettings::Format kUserFormat = QSettings::IniFormat;
#endif

    // The user's own store. Tests pass IniFormat and move its folder with QSettings::setPath.
    explicit QtSettingsStore(QSettings::Format format = kUserFormat) : format_(format) {}

    std::string read(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& fallback) override;
    // Stores the text at once (the INI file is written before this returns), so a failure
    // is known here and not lost at exit.
    bool write(const std::string& application, const std::string& section, const std::string& key,
               const std::string& value) override;

    // Where the application's values live: the INI file's path or the registry key.
    QString location(const std::string& application) const;

  private:
    QSettings::Format format_;
};

}  // namespace wegnetz
