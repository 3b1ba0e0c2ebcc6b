#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/support/RunCli.hpp"
#include "document/ProjectStore.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon::testkit {

// A test of a command that reads files and writes a song, all in one
// private folder.
class CliFolder : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args) { return runCli(std::move(args), dir_.path()); }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  Project read(const std::string& name) { return project_store::decode(readWholeFile(path(name)).value()).value(); }
  TempDir dir_;
};

}  // namespace varkoon::testkit
