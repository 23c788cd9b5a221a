// The stored settings' keys, defaults and the order in which they are read and written.
#include "core/storage/settings_keys.h"

#include <gtest/gtest.h>

#include "support/memory_settings.h"

namespace wegnetz {
namespace {

using testing::MemorySettings;

// Refuses to keep one key.
class OneKeyFails : public MemorySettings {
  public:
    explicit OneKeyFails(std::string key) : failing_(std::move(key)) {}
    // Returning before the base class is called keeps the refused key out of writes and values, so
    // a test can tell from them which keys were really kept.
    bool write(const std::string& app, const std::string& section, const std::string& key,
               const std::string& value) override {
        if (key == failing_) return false;
        return MemorySettings::write(app, section, key, value);
    }

  private:
    std::string failing_;
};

// The store has never been written to, so each field must come from its own default.
TEST(SettingsKeys, NeverStoredKeysReadAsTheirDefaults) {
    MemorySettings store;
    const StoredPaths p = readStoredPaths(store);
    EXPECT_EQ(p.lbl_file, "C:\\temp\\");
    EXPECT_EQ(p.Dir1, "C:\\temp\\");
    EXPECT_EQ(p.Drive1, "C:\\");
    EXPECT_EQ(p.Dir_file, "C:\\temp\\");
    EXPECT_EQ(p.Drive_file, "C:\\");
}

TEST(SettingsKeys, WritesEveryKeyInOrderUnderTheApplicationAndSection) {
    MemorySettings store;
    // The values differ from the defaults, and one is empty and one holds an umlaut, so a lost,
    // replaced or garbled value shows on reading back.
    const StoredPaths written{"a\\wegnetz.lst", "", "C:", "D:\\x y\\ü", "D:"};
    EXPECT_TRUE(writeStoredPaths(store, written).empty());
    EXPECT_EQ(store.writes,
              (std::vector<std::string>{"lbl_file.Caption", "Dir1.Path", "Drive1.Drive",
                                        "Dir_file.Path", "Drive_file.Drive"}));
    // The map's key is a tuple with the application first and the section second.
    for (const auto& [key, value] : store.values) {
        EXPECT_EQ(std::get<0>(key), "wegnetz_lst_generator");
        EXPECT_EQ(std::get<1>(key), "Optionen");
    }
    const StoredPaths back = readStoredPaths(store);
    EXPECT_EQ(back.lbl_file, written.lbl_file);
    EXPECT_EQ(back.Dir1, "") << "a stored empty text is not replaced by the default";
    EXPECT_EQ(back.Drive1, written.Drive1);
    EXPECT_EQ(back.Dir_file, written.Dir_file);
    EXPECT_EQ(back.Drive_file, written.Drive_file);
}

TEST(SettingsKeys, AKeyThatFailsIsNamedAndTheOthersAreStillWritten) {
    OneKeyFails store("Drive1.Drive");
    // The values stand in the order of the fields, so the refused "C:" is the third of five.
    // Giving up at the first failure would leave the last two keys out of writes.
    const auto failed = writeStoredPaths(store, {"f", "d", "C:", "e", "D:"});
    EXPECT_EQ(failed, std::vector<std::string>{"Drive1.Drive"});
    EXPECT_EQ(store.writes, (std::vector<std::string>{"lbl_file.Caption", "Dir1.Path",
                                                      "Dir_file.Path", "Drive_file.Drive"}));
}

}  // namespace
}  // namespace wegnetz
