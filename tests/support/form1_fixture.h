// The fixture of every test that drives the main window on real folders: the system of this
// machine over a temporary tree, a user who answers from a queue, settings in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "support/fakes.h"
#include "support/temp_tree.h"

namespace wegnetz::testing {

// Base is ::testing::Test or a ::testing::TestWithParam<...>. A test that needs more of a part
// (a system that writes nowhere, a user who watches the window, a store that records what was
// asked) passes a subclass of it as Os, Dlg or Store.
//
// The window is made by openForm(), after the test has set up the folders and drives: Form1
// reads the drive list and the current folder when it is made, as the real window does on
// loading. openForm() again replaces the window, as a second run of the program.
template <class Base = ::testing::Test, class Os = NativeSystem, class Dlg = FakeDialogs,
          class Store = MemorySettings>
class Form1Fixture : public Base {
  protected:
    using Texts = std::vector<std::string>;

    Form1& openForm() {
        form.reset();
        form = std::make_unique<Form1>(os, dialogs, settings);
        return *form;
    }
    // Appends entries to the list as a loaded file or typed entries would.
    void fill(const Texts& entries) {
        for (const auto& e : entries) form->List1.AddItem(e);
    }
    Texts entries() const { return form->List1.items(); }

    TempTree tree;
    Os os;
    Dlg dialogs;
    Store settings;
    std::unique_ptr<Form1> form;
};

}  // namespace wegnetz::testing
