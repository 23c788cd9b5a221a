// Runs a program as a process of its own and collects what it said and how it ended.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wegnetz::testing {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts `program` with the arguments (UTF-8), in the folder `workingDirectory` ("" for the
// test's own), with the variables of `environment` added to the test's environment (a ""
// value removes the variable). Its standard input is empty; its outputs are collected in
// files of `scratch`, a folder the caller owns.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& scratch, const std::string& workingDirectory = {},
                         const std::map<std::string, std::string>& environment = {});

#ifndef _WIN32
// The same, with the child's limit on open descriptors (soft and hard, so that the program
// cannot raise it) set to `descriptors` before the program starts.
ProcessResult runProcessWithDescriptorLimit(int descriptors, const std::string& program,
                                            const std::vector<std::string>& args,
                                            const std::string& scratch);
#endif

// The wegnetz-lst program built beside the test.
std::string wegnetzLstProgram();

// True in a Windows build that runs under Wine, whose registry is a test prefix's own.
bool runningUnderWine();

}  // namespace wegnetz::testing
