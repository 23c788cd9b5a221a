// The QSettings store: texts come back exactly as written, under the program's names, in an
// INI file of a temporary folder (never the user's own store).
#include "qt/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "core/storage/settings_keys.h"

using wegnetz::QtSettingsStore;

class QtSettingsStoreTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(folder_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
    }

    void aKeyNeverStoredGivesTheDefault() {
        QtSettingsStore store(QSettings::IniFormat);
        QCOMPARE(store.read("never_written_app", "Optionen", "Dir1.Path", "C:\\temp\\"),
                 std::string("C:\\temp\\"));
    }

    void textsComeBackExactly_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("windows directory") << "C:\\temp\\";
        QTest::newRow("network share") << "\\\\server\\share\\Normteile";
        QTest::newRow("empty") << "";
        QTest::newRow("comma") << "D:\\a,b";
        QTest::newRow("semicolon and hash") << "D:\\a;b#c";
        QTest::newRow("blanks around") << "  D:\\mit Leerzeichen  ";
        QTest::newRow("quotes") << "\"D:\\in Anführungszeichen\"";
        QTest::newRow("at sign first") << "@Variant(x)";
        QTest::newRow("equals sign") << "a=b";
        QTest::newRow("umlauts") << "D:\\Größen\\Übersicht";
        QTest::newRow("posix drive text") << "/.";
        QTest::newRow("line break") << "/tmp/zwei\nZeilen";
        QTest::newRow("looks like a section") << "[Optionen]";
    }
    void textsComeBackExactly() {
        QFETCH(QString, value);
        const std::string text = value.toStdString();
        {
            QtSettingsStore store(QSettings::IniFormat);
            QVERIFY(store.write(wegnetz::kSettingsApplication, wegnetz::kSettingsSection,
                                "Dir_file.Path", text));
        }
        QtSettingsStore again(QSettings::IniFormat);
        QCOMPARE(again.read(wegnetz::kSettingsApplication, wegnetz::kSettingsSection,
                            "Dir_file.Path", "default"),
                 text);
    }

    void theFileLivesInTheConfigurationFolderUnderTheProgramsNames() {
        QtSettingsStore store(QSettings::IniFormat);
        QVERIFY(store.write(wegnetz::kSettingsApplication, wegnetz::kSettingsSection,
                            "Drive1.Drive", "C:"));
        const QString expected =
            folder_.path() + "/wegnetz_lst_generator/wegnetz_lst_generator.ini";
        QCOMPARE(store.location(wegnetz::kSettingsApplication), expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY2(content.contains("[Optionen]"), qPrintable(content));
        QVERIFY2(content.contains("Drive1.Drive=C:"), qPrintable(content));
    }

    void aStoreThatCannotBeWrittenSaysSo() {
        QTemporaryDir blocked;
        QVERIFY(blocked.isValid());
        // A folder where the INI file should be: no one, not even root, can write the file.
        QVERIFY(QDir(blocked.path()).mkpath("blocked_app/blocked_app.ini"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocked.path());
        QtSettingsStore store(QSettings::IniFormat);
        const bool written = store.write("blocked_app", "Optionen", "Dir1.Path", "C:\\temp\\");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
        QVERIFY(!written);
    }

  private:
    QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(QtSettingsStoreTest)
#include "qt_settings_store_test.moc"
