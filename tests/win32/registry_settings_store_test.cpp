// The settings in the registry, against a key of the test's own below HKEY_CURRENT_USER: never
// the program's real one.
#include "win32/registry_settings_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace wegnetz {
namespace {

class RegistrySettings : public ::testing::Test {
  protected:
    RegistrySettings()
        : base(L"Software\\wegnetz_tests\\run" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
               std::to_wstring(::GetTickCount64())),
          store(base) {}
    ~RegistrySettings() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str()); }

    // The value's type and text as the registry holds it.
    std::pair<DWORD, std::wstring> raw(const wchar_t* name) {
        const std::wstring key = store.sectionKey("wegnetz_lst_generator", "Optionen");
        DWORD type = 0;
        wchar_t text[256] = {};
        DWORD bytes = sizeof text;
        if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, &type, text, &bytes) !=
            ERROR_SUCCESS)
            return {0, L""};
        return {type, text};
    }

    std::wstring base;
    win32::RegistrySettingsStore store;
};

TEST_F(RegistrySettings, ValuesAreTextsUnderTheApplicationTwiceAndTheSection) {
    EXPECT_EQ(store.sectionKey("wegnetz_lst_generator", "Optionen"),
              base + L"\\wegnetz_lst_generator\\wegnetz_lst_generator\\Optionen");
    EXPECT_EQ(win32::RegistrySettingsStore().sectionKey("wegnetz_lst_generator", "Optionen"),
              L"Software\\wegnetz_lst_generator\\wegnetz_lst_generator\\Optionen");

    ASSERT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Dir1.Path", "C:\\temp\\"));
    EXPECT_EQ(raw(L"Dir1.Path"), (std::pair<DWORD, std::wstring>{REG_SZ, L"C:\\temp\\"}));
}

struct RoundTrip {
    const char* name;
    std::string value;
};

TEST_F(RegistrySettings, EveryTextReadsBackAsItWasWritten) {
    const RoundTrip cases[] = {
        {"path", "D:\\Bibliothek\\Normteile"},
        {"empty text", ""},
        {"umlauts and symbols", "C:\\Gehäuse\\Maße € ß"},
        {"beyond the code page", "C:\\Детали\\部品"},
        {"blanks kept", "  C:\\x  "},
        {"long", std::string(5000, 'x')},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "lbl_file.Caption", c.value));
        EXPECT_EQ(store.read("wegnetz_lst_generator", "Optionen", "lbl_file.Caption", "fallback"),
                  c.value);
    }
}

TEST_F(RegistrySettings, AKeyNeverStoredGivesTheDefault) {
    EXPECT_EQ(store.read("wegnetz_lst_generator", "Optionen", "Drive1.Drive", "C:\\"), "C:\\");
    ASSERT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Dir1.Path", "X"));
    EXPECT_EQ(store.read("wegnetz_lst_generator", "Optionen", "Drive1.Drive", "C:\\"), "C:\\");
    // Another application's values are a store of their own.
    EXPECT_EQ(store.read("other_program", "Optionen", "Dir1.Path", "none"), "none");
}

TEST_F(RegistrySettings, AValueOfAnotherTypeGivesTheDefault) {
    ASSERT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Dir1.Path", "X"));
    const std::wstring key = store.sectionKey("wegnetz_lst_generator", "Optionen");
    const DWORD number = 7;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Dir_file.Path", REG_DWORD,
                                &number, sizeof number),
              ERROR_SUCCESS);
    EXPECT_EQ(store.read("wegnetz_lst_generator", "Optionen", "Dir_file.Path", "C:\\temp\\"),
              "C:\\temp\\");
}

TEST_F(RegistrySettings, ANameThatWouldReachAnotherKeyIsNotStored) {
    EXPECT_FALSE(store.write("wegnetz_lst_generator", "Optionen\\..\\x", "k", "v"));
    EXPECT_FALSE(store.write("a\\b", "Optionen", "k", "v"));
    EXPECT_EQ(store.read("a\\b", "Optionen", "k", "fallback"), "fallback");
}

}  // namespace
}  // namespace wegnetz
