// The settings in the registry, against a key of the test's own below HKEY_CURRENT_USER: never
// the program's real one.
#include "win32/registry_settings_store.h"

#include <gtest/gtest.h>
#include <windows.h>
// Needs the types of windows.h.
#include <sddl.h>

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
        if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                           text, &bytes) != ERROR_SUCCESS)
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

// The window starts with its defaults rather than refuse (the command line reports the same
// value as a failure).
TEST_F(RegistrySettings, AValueOfAnotherTypeGivesTheDefault) {
    ASSERT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Dir1.Path", "X"));
    const std::wstring key = store.sectionKey("wegnetz_lst_generator", "Optionen");
    const DWORD number = 7;
    const BYTE bytes[] = {'C', 0, ':', 0, 0, 0};
    const wchar_t texts[] = L"C:\\a\0C:\\b\0";
    const struct {
        DWORD type;
        const void* data;
        DWORD size;
    } others[] = {
        {REG_DWORD, &number, sizeof number},
        {REG_BINARY, bytes, sizeof bytes},
        {REG_MULTI_SZ, texts, sizeof texts},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.type);
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Dir_file.Path", other.type,
                                    other.data, other.size),
                  ERROR_SUCCESS);
        EXPECT_EQ(store.read("wegnetz_lst_generator", "Optionen", "Dir_file.Path", "C:\\temp\\"),
                  "C:\\temp\\");
    }
}

// Gives the section's key the access rights the descriptor names (SDDL), as an administrator
// does who locks a user's settings; the key's owner may always set them back.
bool setKeyAccess(const std::wstring& key, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return false;
    HKEY k = nullptr;
    bool done = false;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, WRITE_DAC, &k) == ERROR_SUCCESS) {
        done = ::RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
        ::RegCloseKey(k);
    }
    ::LocalFree(descriptor);
    return done;
}

// A text the key already holds is kept as it is, without a write: a key the user may not
// change then loses nothing, and no warning is due at shut-down.
TEST_F(RegistrySettings, ATextAlreadyHeldIsKeptWithoutAWrite) {
    ASSERT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Drive1.Drive", "C:"));
    const std::wstring key = store.sectionKey("wegnetz_lst_generator", "Optionen");
    // Held as an expandable text (edited by hand): a write would make it a plain one.
    const wchar_t held[] = L"C:\\temp\\";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Dir1.Path", REG_EXPAND_SZ, held,
                                sizeof held),
              ERROR_SUCCESS);
    EXPECT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Dir1.Path", "C:\\temp\\"));
    EXPECT_EQ(raw(L"Dir1.Path"), (std::pair<DWORD, std::wstring>{REG_EXPAND_SZ, held}));

    // Locked: read only, for everyone.
    ASSERT_TRUE(setKeyAccess(key, L"D:P(A;;KR;;;WD)"));
    const bool locked = !store.write("wegnetz_lst_generator", "Optionen", "Drive_file.Drive", "D:");
    EXPECT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Dir1.Path", "C:\\temp\\"));
    EXPECT_TRUE(store.write("wegnetz_lst_generator", "Optionen", "Drive1.Drive", "C:"));
    const bool differingLost =
        !store.write("wegnetz_lst_generator", "Optionen", "Drive1.Drive", "D:");
    ASSERT_TRUE(setKeyAccess(key, L"D:(A;;KA;;;WD)"));
    if (!locked) GTEST_SKIP() << "this system does not enforce the key's access rights";
    EXPECT_TRUE(differingLost);
    EXPECT_EQ(raw(L"Drive1.Drive"), (std::pair<DWORD, std::wstring>{REG_SZ, L"C:"}));
}

TEST_F(RegistrySettings, ANameThatWouldReachAnotherKeyIsNotStored) {
    EXPECT_FALSE(store.write("wegnetz_lst_generator", "Optionen\\..\\x", "k", "v"));
    EXPECT_FALSE(store.write("a\\b", "Optionen", "k", "v"));
    EXPECT_EQ(store.read("a\\b", "Optionen", "k", "fallback"), "fallback");
}

}  // namespace
}  // namespace wegnetz
