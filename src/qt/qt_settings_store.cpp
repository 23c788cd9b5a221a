#include "qt/qt_settings_store.h"

#include <QFileInfo>
#include <memory>

namespace wegnetz {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// QSettings reads "/" in a key as a group separator and "\" as one too; the section is one
// group and the key is used as it is (the program's keys hold only letters, "_" and ".").
QString keyPath(const std::string& section, const std::string& key) {
    return qs(section) + QLatin1Char('/') + qs(key);
}

std::string textOf(const QVariant& value) {
    // A text edited by hand to hold unquoted commas reads back as a list; keep it whole.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

}  // namespace

QtSettingsStore::QtSettingsStore(QSettings::Format format, QString iniFolder)
    : format_(format), iniFolder_(std::move(iniFolder)) {
    // The folder QSettings itself uses for a user's INI files (its default, or what
    // QSettings::setPath made it), named here so that the file can be looked at before
    // QSettings opens it. Qt tells it only through the path of a store, so it is asked for one
    // under a name no program uses, whose file is never there to be read.
    if (isIni() && iniFolder_.isEmpty()) {
        const QSettings probe(QSettings::IniFormat, QSettings::UserScope,
                              QStringLiteral("wegnetz-folder-probe"), QStringLiteral("probe"));
        iniFolder_ = QFileInfo(QFileInfo(probe.fileName()).path()).path();
    }
}

QString QtSettingsStore::location(const std::string& application) const {
    if (isIni()) return iniFolder_ + '/' + qs(application) + '/' + qs(application) + ".ini";
    QSettings store(format_, QSettings::UserScope, qs(application), qs(application));
    return store.fileName();
}

bool QtSettingsStore::usable(const std::string& application) const {
    if (!isIni()) return true;
    // QSettings reads the whole file when it opens it and replaces it by renaming a new file
    // over it: a pipe would hold the program before its window appears, and a device (or a
    // link to one) would be replaced by a plain file.
    const QFileInfo file(location(application));
    return !file.exists() || file.isFile();
}

namespace {

std::unique_ptr<QSettings> open(QSettings::Format format, const QString& location,
                                const std::string& application) {
    if (format == QSettings::IniFormat)
        return std::make_unique<QSettings>(location, QSettings::IniFormat);
    return std::make_unique<QSettings>(format, QSettings::UserScope, qs(application),
                                       qs(application));
}

}  // namespace

std::string QtSettingsStore::read(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& fallback) {
    if (!usable(application)) return fallback;
    const auto store = open(format_, location(application), application);
    const QString path = keyPath(section, key);
    // A stored empty text is a value like any other; only a key never stored gives the default.
    if (!store->contains(path)) return fallback;
    return textOf(store->value(path));
}

bool QtSettingsStore::write(const std::string& application, const std::string& section,
                            const std::string& key, const std::string& value) {
    if (!usable(application)) return false;
    const QString where = location(application);
    {
        const auto store = open(format_, where, application);
        const QString path = keyPath(section, key);
        // A text the store already holds is kept without a write: a settings file the user
        // may not write (made read-only, or shared) loses nothing then, and no warning is due.
        // QSettings keeps changes it failed to write for the next reader of the same file in
        // this process, who then sees them as if stored; such a reader's first sync fails, so
        // only a store opened without an access error is believed.
        if (store->status() == QSettings::NoError && store->contains(path) &&
            textOf(store->value(path)) == value)
            return true;
        if (!store->isWritable()) return false;
        store->setValue(path, qs(value));
        store->sync();
        if (store->status() == QSettings::AccessError) return false;
    }
    // A file that was damaged before reports a format error although the new text was
    // written; what counts is whether the text is there now.
    if (!usable(application)) return false;
    const auto again = open(format_, where, application);
    const QString path = keyPath(section, key);
    return again->contains(path) && textOf(again->value(path)) == value;
}

}  // namespace wegnetz
