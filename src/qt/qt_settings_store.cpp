#include "qt/qt_settings_store.h"

namespace wegnetz {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// QSettings reads "/" in a key as a group separator and "\" as one too; the section is one
// group and the key is used as it is (the program's keys hold only letters, "_" and ".").
QString keyPath(const std::string& section, const std::string& key) {
    return qs(section) + QLatin1Char('/') + qs(key);
}

}  // namespace

std::string QtSettingsStore::read(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& fallback) {
    QSettings store(format_, QSettings::UserScope, qs(application), qs(application));
    const QString path = keyPath(section, key);
    // A stored empty text is a value like any other; only a key never stored gives the default.
    if (!store.contains(path)) return fallback;
    const QVariant value = store.value(path);
    // A text edited by hand to hold unquoted commas reads back as a list; keep it whole.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

bool QtSettingsStore::write(const std::string& application, const std::string& section,
                            const std::string& key, const std::string& value) {
    QSettings store(format_, QSettings::UserScope, qs(application), qs(application));
    if (!store.isWritable()) return false;
    store.setValue(keyPath(section, key), qs(value));
    store.sync();
    return store.status() == QSettings::NoError;
}

QString QtSettingsStore::location(const std::string& application) const {
    QSettings store(format_, QSettings::UserScope, qs(application), qs(application));
    return store.fileName();
}

}  // namespace wegnetz
