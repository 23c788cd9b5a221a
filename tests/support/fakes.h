// Stand-ins for everything around the main window: the user, the settings store and the
// windows it asks for. Tests of one layer include only the stand-in of that layer
// (memory_settings.h, fake_dialogs.h); window tests, the benchmarks and tools take them all.
#pragma once

#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "support/fake_dialogs.h"
#include "support/memory_settings.h"

namespace wegnetz::testing {

// Records what the main window asked of the windows around it.
class FakeHost : public Form1Host {
  public:
    void showInfoDialog() override { calls.push_back("showInfo"); }
    void unloadInfoDialog() override { calls.push_back("unloadInfo"); }
    void unloadMainWindow() override { calls.push_back("unloadMain"); }
    std::vector<std::string> calls;
};

}  // namespace wegnetz::testing
