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

    // The user's own store. An INI store lies in `iniFolder` when one is given (tests pass a
    // temporary folder), otherwise where QSettings keeps a user's INI files (the configuration
    // folder, or the folder QSettings::setPath gave).
    explicit QtSettingsStore(QSettings::Format format = kUserFormat, QString iniFolder = {});

    // A stored text, or `fallback` for a key never stored. An INI file that is no plain file
    // (a pipe, a device, a folder) is not opened: every key then gives its fallback.
    std::string read(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& fallback) override;
    // Stores the text at once (the INI file is written before this returns), so a failure
    // is known here and not lost at exit. True only when the text reads back from the store;
    // an INI file that is no plain file is never replaced, and the write fails.
    bool write(const std::string& application, const std::string& section, const std::string& key,
               const std::string& value) override;

    // Where the application's values live: the INI file's path or the registry key.
    QString location(const std::string& application) const;

  private:
    bool isIni() const { return format_ == QSettings::IniFormat; }
    // False when the INI file exists but is no plain file (or a link to one).
    bool usable(const std::string& application) const;

    QSettings::Format format_;
    QString iniFolder_;
};

}  // namespace wegnetz
