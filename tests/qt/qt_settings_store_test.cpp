// The QSettings store: texts come back exactly as written, under the program's names, in an
// INI file of a temporary folder (never the user's own store).
#include "qt/qt_settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/storage/settings_keys.h"

using wegnetz::QtSettingsStore;

class QtSettingsStoreTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(folder_.isValid());
    }

    void aKeyNeverStoredGivesTheDefault() {
        QtSettingsStore store(QSettings::IniFormat, folder_.path());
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
            QtSettingsStore store(QSettings::IniFormat, folder_.path());
            QVERIFY(store.write(wegnetz::kSettingsApplication, wegnetz::kSettingsSection,
                                "Dir_file.Path", text));
        }
        QtSettingsStore again(QSettings::IniFormat, folder_.path());
        QCOMPARE(again.read(wegnetz::kSettingsApplication, wegnetz::kSettingsSection,
                            "Dir_file.Path", "default"),
                 text);
    }

    void theFileLivesInTheConfigurationFolderUnderTheProgramsNames() {
        QtSettingsStore store(QSettings::IniFormat, folder_.path());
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

    void theDefaultFileIsTheOneQSettingsItselfUses() {
        // The store names the file before QSettings opens it; an upgrade must find the
        // settings earlier versions left.
        QtSettingsStore store(QSettings::IniFormat);
        const QSettings qt(QSettings::IniFormat, QSettings::UserScope, "wegnetz_lst_generator",
                           "wegnetz_lst_generator");
        QCOMPARE(store.location(wegnetz::kSettingsApplication), qt.fileName());
    }

    void aStoreThatCannotBeWrittenSaysSo() {
        QTemporaryDir blocked;
        QVERIFY(blocked.isValid());
        // A folder where the INI file should be: no one, not even root, can write the file.
        QVERIFY(QDir(blocked.path()).mkpath("blocked_app/blocked_app.ini"));
        QtSettingsStore store(QSettings::IniFormat, blocked.path());
        QVERIFY(!store.write("blocked_app", "Optionen", "Dir1.Path", "C:\\temp\\"));
        QCOMPARE(store.read("blocked_app", "Optionen", "Dir1.Path", "fallback"),
                 std::string("fallback"));
    }

    // A pipe in place of the INI file is never opened: reading it would hold the start until
    // something writes into the pipe, and the save would put a plain file in its place.
    void aPipeInPlaceOfTheFileIsLeftAlone() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QtSettingsStore store(QSettings::IniFormat, dir.path());
        const QString ini = store.location("pipe_app");
        QVERIFY(QDir(dir.path()).mkpath("pipe_app"));
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        // Whoever opens the pipe to read it meets this writer, which then notes it; so no test
        // can hang on a store that opens it.
        std::atomic<bool> stop{false}, opened{false};
        std::thread writer([&] {
            const QByteArray path = QFile::encodeName(ini);
            while (!stop) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const std::string read = store.read("pipe_app", "Optionen", "Dir1.Path", "C:\\temp\\");
        const bool written = store.write("pipe_app", "Optionen", "Dir1.Path", "/home");
        stop = true;
        writer.join();
        QCOMPARE(read, std::string("C:\\temp\\"));
        QVERIFY(!written);
        QVERIFY(!opened);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(ini).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    // A link to a device in place of the INI file: the device is neither read nor replaced.
    void aLinkToADeviceIsLeftAlone() {
        if (::geteuid() != 0) QSKIP("only root can make a device node");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A device of the kind /dev/null is, made in the temporary folder: nothing written to
        // it goes anywhere, should the store ever write.
        const QByteArray node = QFile::encodeName(dir.path() + "/null-device");
        if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("this machine does not let even root make device nodes");
        QtSettingsStore store(QSettings::IniFormat, dir.path());
        const QString ini = store.location("device_app");
        QVERIFY(QDir(dir.path()).mkpath("device_app"));
        QCOMPARE(::symlink(node.constData(), QFile::encodeName(ini).constData()), 0);
        QCOMPARE(store.read("device_app", "Optionen", "Drive1.Drive", "C:\\"), std::string("C:\\"));
        QVERIFY(!store.write("device_app", "Optionen", "Drive1.Drive", "/."));
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(ini).constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(::stat(node.constData(), &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }

    // A damaged file: each key written is reported stored, since it reads back, and no
    // warning is due at shut-down.
    void aDamagedFileTakesTheKeysWithoutAFalseAlarm() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QtSettingsStore store(QSettings::IniFormat, dir.path());
        const QString ini = store.location(wegnetz::kSettingsApplication);
        QVERIFY(QDir(dir.path()).mkpath(wegnetz::kSettingsApplication));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray junk;
        for (int i = 0; i < 4096; ++i) junk.append(char((i * 131 + 7) % 256));
        file.write(junk);
        file.close();
        const std::vector<std::pair<std::string, std::string>> keys = {
            {"lbl_file.Caption", "/home/a/wegnetz.lst"},
            {"Dir1.Path", "/home/a"},
            {"Drive1.Drive", "/."},
            {"Dir_file.Path", "/home/a"},
            {"Drive_file.Drive", "/."}};
        for (const auto& [key, value] : keys)
            QVERIFY2(
                store.write(wegnetz::kSettingsApplication, wegnetz::kSettingsSection, key, value),
                key.c_str());
        for (const auto& [key, value] : keys)
            QCOMPARE(store.read(wegnetz::kSettingsApplication, wegnetz::kSettingsSection, key,
                                "default"),
                     value);
    }

    // A settings file the user may not write (made read-only, or in a folder closed to new
    // files) that already holds the texts to store: nothing is lost, so each write reports its
    // text kept and the file is left as it was. A text that differs, or one never stored, is
    // reported lost, also when asked again (QSettings keeps the unwritten change in memory).
    void aFileThatCannotBeWrittenKeepsTheTextsItHolds_data() {
        QTest::addColumn<bool>("closedFolder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("folder closed to new files") << true;
    }
    void aFileThatCannotBeWrittenKeepsTheTextsItHolds() {
        QFETCH(bool, closedFolder);
        const std::string app = "readonly_app", section = wegnetz::kSettingsSection;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QtSettingsStore store(QSettings::IniFormat, dir.path());
        const QString ini = store.location(app);
        QVERIFY(QDir(dir.path()).mkpath(QString::fromStdString(app)));
        // Written by hand, with blanks around "=": a rewrite by QSettings would show.
        const QByteArray held = "[Optionen]\nDir1.Path = /home/a\nDrive1.Drive = /.\n";
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(held), held.size());
        }
        const QByteArray closed = QFile::encodeName(closedFolder ? QFileInfo(ini).path() : ini);
        QCOMPARE(::chmod(closed.constData(), closedFolder ? 0555 : 0444), 0);
        auto contents = [&ini] {
            QFile file(ini);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        };

        QVERIFY(store.write(app, section, "Dir1.Path", "/home/a"));
        QVERIFY(store.write(app, section, "Drive1.Drive", "/."));
        QCOMPARE(contents(), held);

        const bool root = ::geteuid() == 0;
        if (!root) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                QVERIFY(!store.write(app, section, "Dir1.Path", "/home/b"));
                QVERIFY(!store.write(app, section, "Dir_file.Path", "/home/a"));
            }
            QCOMPARE(contents(), held);
        }
        QCOMPARE(::chmod(closed.constData(), closedFolder ? 0755 : 0644), 0);
        if (root) QSKIP("root writes a read-only file; the lost texts are tested as a user");
    }

  private:
    QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(QtSettingsStoreTest)
#include "qt_settings_store_test.moc"
