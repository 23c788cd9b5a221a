// The window's Qt settings store writes the INI file; the command line's reader, which knows
// no Qt, must read every value back as the window would.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "cli/ini_reader.h"
#include "core/storage/settings_keys.h"
#include "qt/qt_settings_store.h"

namespace wegnetz::cli {
namespace {

TEST(QtWrittenIni, EveryValueReadsBackAsStored) {
    const std::vector<std::string> values = {
        "/srv/cad/bibliothek",
        "",
        "C:\\temp\\",
        "\\\\server\\share\\Normteile Größe",
        " blanks at both ends ",
        "a,b;c=d",
        "\"quoted\" and 'single'",
        "@at the start",
        "tab\there and line\nend",
        "\0010a control before a digit",  // the octal escape takes three digits at most
        "ümlaut ß € 日本",
        "semicolon ; after blank",
        "trailing backslash\\",
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QtSettingsStore store(QSettings::IniFormat);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(store.write(kSettingsApplication, kSettingsSection,
                                "key" + std::to_string(i) + ".Path", values[i]));

    const std::string file =
        QDir(dir.path())
            .filePath(QStringLiteral("wegnetz_lst_generator/wegnetz_lst_generator.ini"))
            .toStdString();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << file;
    const IniText ini(text.str());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string key = "key" + std::to_string(i) + ".Path";
        // The window's own reading is the reference.
        EXPECT_EQ(store.read(kSettingsApplication, kSettingsSection, key, "-"), values[i]);
        EXPECT_EQ(ini.value(kSettingsSection, key), values[i]) << text.str();
    }
    EXPECT_EQ(ini.value(kSettingsSection, "never.Stored"), std::nullopt);
}

}  // namespace
}  // namespace wegnetz::cli
