// The registry reader both Windows front ends share, against a key of the test's own below
// HKEY_CURRENT_USER: it must tell a value never stored, a value that holds no text and a text
// apart, since the window and the command line answer each differently.
#ifdef _WIN32

#include "core/os/user_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/row_names.h"

namespace wegnetz {
namespace {

std::string narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += static_cast<char>(c);
    return s;
}

class UserRegistryKey {
  public:
    UserRegistryKey()
        : key_(L"Software\\wegnetz_tests\\registry" + std::to_wstring(::GetCurrentProcessId()) +
               L"_" + std::to_wstring(::GetTickCount64())) {}
    ~UserRegistryKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    UserRegistryKey(const UserRegistryKey&) = delete;
    UserRegistryKey& operator=(const UserRegistryKey&) = delete;

    // The key's name for the reader (the test's names are ASCII).
    std::string name() const { return narrow(key_); }

    // Stores the bytes as they are, with the type given: what a hand edit or another program
    // may leave there.
    bool put(const wchar_t* value, DWORD type, const void* bytes, DWORD size) const {
        return ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), value, type, bytes, size) ==
               ERROR_SUCCESS;
    }

  private:
    std::wstring key_;
};

struct StoredValue {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
    RegistryRead read;
    std::string text;  // for Found
};

void PrintTo(const StoredValue& v, std::ostream* os) { *os << v.name; }

std::vector<BYTE> wide(const std::wstring& w, bool closingZero = true) {
    const auto* p = reinterpret_cast<const BYTE*>(w.c_str());
    return std::vector<BYTE>(p, p + (w.size() + (closingZero ? 1 : 0)) * sizeof(wchar_t));
}

const StoredValue kStored[] = {
    {"AText", REG_SZ, wide(L"C:\\Bibliothek\\Normteile"), RegistryRead::Found,
     "C:\\Bibliothek\\Normteile"},
    {"ATextWithoutItsClosingZero", REG_SZ, wide(L"D:\\lib", false), RegistryRead::Found, "D:\\lib"},
    {"AnEmptyText", REG_SZ, {}, RegistryRead::Found, ""},
    {"AnExpandableTextIsNotExpanded", REG_EXPAND_SZ, wide(L"%TEMP%\\x"), RegistryRead::Found,
     "%TEMP%\\x"},
    {"TextEndsAtItsFirstZero", REG_SZ, wide(std::wstring(L"C:\\a\0C:\\b", 9)), RegistryRead::Found,
     "C:\\a"},
    {"UmlautsBeyondTheCodePage", REG_SZ, wide(L"C:\\Geh\u00e4use\\\u0414\u0435\u0442"),
     RegistryRead::Found, "C:\\Geh\xc3\xa4use\\\xd0\x94\xd0\xb5\xd1\x82"},
    {"ANumber", REG_DWORD, {7, 0, 0, 0}, RegistryRead::NotText, ""},
    {"ALargeNumber", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, RegistryRead::NotText, ""},
    {"Bytes", REG_BINARY, {'C', 0, ':', 0, 0, 0}, RegistryRead::NotText, ""},
    {"AListOfTexts", REG_MULTI_SZ, wide(std::wstring(L"C:\\a\0\0", 6)), RegistryRead::NotText, ""},
};

class UserRegistryRead : public ::testing::TestWithParam<StoredValue> {};

TEST_P(UserRegistryRead, TellsTextNotTextAndAbsentApart) {
    const StoredValue& v = GetParam();
    const UserRegistryKey key;
    ASSERT_TRUE(key.put(L"Dir1.Path", v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size())));
    std::string value = "untouched", error;
    EXPECT_EQ(readUserRegistryText(key.name(), "Dir1.Path", value, error), v.read);
    if (v.read == RegistryRead::Found) {
        EXPECT_EQ(value, v.text);
    } else {
        // The command line names the value it could not take.
        EXPECT_NE(error.find("Dir1.Path"), std::string::npos) << error;
        EXPECT_EQ(value, "untouched");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, UserRegistryRead, ::testing::ValuesIn(kStored),
                         testing::RowName());

TEST(UserRegistry, AKeyOrValueNeverStoredIsMissing) {
    const UserRegistryKey key;
    std::string value, error;
    EXPECT_EQ(readUserRegistryText(key.name(), "Dir1.Path", value, error), RegistryRead::Missing);
    const wchar_t other[] = L"x";
    ASSERT_TRUE(key.put(L"Drive1.Drive", REG_SZ, other, sizeof other));
    EXPECT_EQ(readUserRegistryText(key.name(), "Dir1.Path", value, error), RegistryRead::Missing);
}

TEST(UserRegistry, WhatIsWrittenReadsBack) {
    const UserRegistryKey key;
    std::string error;
    const std::string text =
        "C:\\Geh\xc3\xa4use\\Ma\xc3\x9f"
        "e " +
        std::string(3000, 'x');
    ASSERT_TRUE(writeUserRegistryText(key.name() + "\\Optionen", "lbl_file.Caption", text, error))
        << error;
    std::string value;
    EXPECT_EQ(readUserRegistryText(key.name() + "\\Optionen", "lbl_file.Caption", value, error),
              RegistryRead::Found);
    EXPECT_EQ(value, text);
}

}  // namespace
}  // namespace wegnetz

#endif  // _WIN32
